#include "brixolt/catalogue_upload.h"

#include "brixolt/Rest2U.h"
#include "brixolt/woocommerce/category_writes.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/product_picture.h"
#include "brixolt/woocommerce/product_writes.h"
#include "brixolt/woocommerce/response_check.h"

namespace brixolt {

BranchEnd RunCatalogueUpload(TForm17& form) { return CatalogueUpload(form).Run(); }

CatalogueUpload::CatalogueUpload(TForm17& form) : form_(form), shop_(form.ShopGes), access_(form.access()) {}

BranchEnd CatalogueUpload::Run() {
  form_.ShowStatus("Shop einlesen");
  if (WooGetKategorien(access_, shop_, *WPAllKats) == -1) return JobEnd::StoppedEarly;
  form_.TestAbbruch();
  for (int page = 1; page <= 5; ++page) {
    WooGetArtikel(access_, shop_, *WPAllArtikel, *WPAllKats, page);
    form_.TestAbbruch();
  }
  if (shop_.total == 0) {
    // The clean-up would empty the shop's whole catalogue.
    form_.ShowError("Der Auftrag enthält keine Artikel; im Shop wurde nichts gelöscht oder geändert.");
    return std::nullopt;
  }
  if (shop_.total != 1) {
    form_.ShowStatus("unnötige Dinge löschen");
    DelUnnoetigeKats();
    DelUnnoetigeArtikel();
    form_.window().ProcessMessages();
    if (form_.abbrechen) return form_.Cancel(JobEnd::CancelledWindowStays);
  }
  if (!CategoryPass() || !ProductPass()) return form_.Cancel(JobEnd::CancelledWindowStays);
  // A refused product leaves the shop's error on the status line.
  return katid != 0 ? BranchEnd(JobEnd::StoppedEarly) : std::nullopt;
}

template <typename Step>
bool CatalogueUpload::Pass(Step step) {
  brixolt::Window& window = form_.window();
  window.SetProgressMax(shop_.total);
  for (int i = 1; i <= shop_.total; ++i) {
    if (form_.abbrechen) return false;
    window.SetProgressPosition(i);
    window.ShowProgress(true);
    if (!step(i, shop_.artikel[static_cast<std::size_t>(i)])) break;
  }
  return true;
}

bool CatalogueUpload::CategoryPass() {
  Unterkatid.assign(static_cast<std::size_t>(shop_.total) + 1, 0);
  return Pass([this](int i, const TShopartikel& artikel) {
    HKatid = 0;
    KatPos = TryToInt(artikel.KPOS).value_or(0);
    HKatPos = TryToInt(artikel.HKPOS).value_or(0);
    Hkatname = artikel.pHKat;
    katname = artikel.pKat;
    form_.SetField(brixolt::JobField::eZus2, form_.eZus2, Hkatname);
    form_.SetField(brixolt::JobField::eZus3, form_.eZus3, katname);
    form_.ShowStatus("bearbeite Kat. " + Hkatname);
    try {
      const std::string mainName = Hkatname;
      const std::string subName = katname;
      if (!mainName.empty()) HKatid = SucheOderLegeanKat(mainName, 0, KatPos, HKatPos, Hkatname, Hkatslug);
      katid = SucheOderLegeanKat(subName, HKatid, KatPos, HKatPos, katname, katslug);
      Unterkatid[static_cast<std::size_t>(i)] = katid;
    } catch (const ShopRefusal& refusal) {
      throw ShopRefusal("Artikel \"" + artikel.pANR + "\": " + refusal.what());
    }
    return true;
  });
}

bool CatalogueUpload::ProductPass() {
  return Pass([this](int, const TShopartikel& artikel) {
    form_.SetField(brixolt::JobField::eZus, form_.eZus, artikel.pANR);
    form_.ShowStatus("bearbeite " + artikel.pANR);
    ShowPicture(artikel.picPath);
    katid = SucheOderLegeanArtikel(artikel.pANR);
    return katid == 0;  // the first refused product ends the pass
  });
}

void CatalogueUpload::ShowPicture(const std::string& picPath) {
  const std::string file = picPath.substr(0, picPath.find('>'));
  if (!file.empty()) form_.window().ShowPicture(file);
}

int CatalogueUpload::SucheOderLegeanKat(const std::string& kat, int HauptkatId, int KatPOS, int HKatPOS,
                                        std::string& Katnam, std::string& katslugOut) {
  KategorieErgebnis step{false, 0, Katnam, katslugOut};
  TWPKategorie row;
  int rowNumber = 0;
  if (SucheKatName(kat, *WPAllKats, row, rowNumber)) step.katid = ToInt(row.id, "Kategorie-Id");
  int result = step.katid;
  if (step.katid == 0) WooPostKategorie(access_, shop_, kat, HauptkatId, step);
  KatUnveraendert(*WPAllKats, kat, HauptkatId, KatPOS, HKatPOS, step.unveraendert);
  if (!step.unveraendert) {
    WooPutKategorie(access_, shop_, *WPAllKats, kat, HauptkatId, KatPOS, HKatPOS, step);
    result = step.katid;
  }
  Katnam = step.Katnam;
  katslugOut = step.katslug;
  return result;
}

int CatalogueUpload::SucheOderLegeanArtikel(const std::string& anr) {
  int id = 0;
  TWPArtikel row;
  int rowNumber = 0;
  if (SucheWPArtikel(anr, *WPAllArtikel, row, rowNumber)) id = ToInt(row.id, "Artikel-Id");
  try {
    if (id == 0) WooPostArtikel(access_, shop_, anr, id);
  } catch (const ShopRefusal& refusal) {
    throw ShopRefusal("Artikel \"" + anr + "\": " + refusal.what());
  }
  // The body is built from the first article of that number.
  const auto index = static_cast<std::size_t>(SucheShopartikel(shop_, anr));
  const int Katid = index < Unterkatid.size() ? Unterkatid[index] : 0;
  // Naming the picture again would make the shop fetch and store another copy.
  const bool shown = rowNumber != 0 && index != 0 && ShowsPicture(row, shop_.artikel[index]);
  int result = WooPutArtikel(access_, shop_, *WPAllKats, anr, id, shown, Katid);
  if (result == -2 && !shown) result = WooPutArtikel(access_, shop_, *WPAllKats, anr, id, true, Katid);
  return result;
}

int CatalogueUpload::DelUnnoetigeKats() {
  for (int i = 1; i <= WPAllKats->total; ++i) {
    const TWPKategorie& row = WPAllKats->Kat[static_cast<std::size_t>(i)];
    form_.LHinw.Set("Prüfe: " + row.name);
    form_.window().ProcessMessages();
    WooDelKategorie(access_, shop_, row.name, ToInt(row.id, "Kategorie-Id"));
  }
  return 0;
}

int CatalogueUpload::DelUnnoetigeArtikel() {
  for (int i = 1; i <= WPAllArtikel->total; ++i) {
    const TWPArtikel& row = WPAllArtikel->artikel[static_cast<std::size_t>(i)];
    form_.LHinw.Set("Prüfe: " + row.pANR);
    form_.window().ProcessMessages();
    WooDelArtikel(access_, shop_, row.pANR, ToInt(row.id, "Artikel-Id"));
  }
  return 0;
}

}  // namespace brixolt
