#include "brixolt/catalogue_upload.h"

#include "brixolt/Rest2U.h"
#include "brixolt/messages.h"
#include "brixolt/woocommerce/category_writes.h"
#include "brixolt/woocommerce/numbers.h"
#include "brixolt/woocommerce/product_picture.h"
#include "brixolt/woocommerce/product_writes.h"
#include "brixolt/woocommerce/response_check.h"
#include "platform/text.h"

namespace brixolt {
namespace {

using platform::Fill;

}  // namespace

BranchEnd RunCatalogueUpload(TForm17& form) { return CatalogueUpload(form).Run(); }

CatalogueUpload::CatalogueUpload(TForm17& form) : form_(form), shop_(form.ShopGes), access_(form.access()) {}

BranchEnd CatalogueUpload::Run() {
  const BranchEnd end = RunPasses();
  NoteSummary();
  return end;
}

BranchEnd CatalogueUpload::RunPasses() {
  form_.ShowStatus("Shop einlesen");
  const ShopResult categories = WooGetKategorien(access_, shop_, *WPAllKats);
  form_.Show(categories);
  if (!categories.Accepted()) return JobEnd::StoppedEarly;
  form_.TestAbbruch();
  // Page after page while each was full; the reader refuses a shop beyond
  // its last page before anything is changed.
  for (int page = 1; page <= kMaxListPages + 1 && WPAllArtikel->total == (page - 1) * kListPageSize; ++page) {
    form_.window().ProcessMessages();
    WooGetArtikel(access_, shop_, *WPAllArtikel, *WPAllKats, page);
    form_.TestAbbruch();
  }
  if (shop_.total == 0) {
    // The clean-up would empty the shop's whole catalogue.
    form_.ShowError(messages::kNoArticles);
    return std::nullopt;
  }
  if (shop_.total != 1) {
    form_.ShowStatus("unnötige Dinge löschen");
    cleanedUp_ = true;
    DelUnnoetigeKats();
    DelUnnoetigeArtikel();
    form_.window().ProcessMessages();
    if (form_.abbrechen) return form_.Cancel(JobEnd::CancelledWindowStays);
  }
  if (!CategoryPass() || !ProductPass()) return form_.Cancel(JobEnd::CancelledWindowStays);
  // A refused product leaves the shop's error on the status line.
  return productRefused_ ? BranchEnd(JobEnd::StoppedEarly) : std::nullopt;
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
      if (!ShopTermName(mainName).empty()) {
        HKatid = SucheOderLegeanKat(mainName, 0, KatPos, HKatPos, Hkatname, Hkatslug);
      }
      // The shop takes no category without a name: such an article goes
      // into its main category, or without one into the shop's default.
      katid = ShopTermName(subName).empty() ? HKatid
                                            : SucheOderLegeanKat(subName, HKatid, KatPos, HKatPos, katname, katslug);
      Unterkatid[static_cast<std::size_t>(i)] = katid;
    } catch (const ShopRefusal& refusal) {
      throw ShopRefusal(Fill(messages::kOfArticle, {artikel.pANR, refusal.what()}));
    }
    return true;
  });
}

bool CatalogueUpload::ProductPass() {
  return Pass([this](int i, const TShopartikel& artikel) {
    form_.SetField(brixolt::JobField::eZus, form_.eZus, artikel.pANR);
    form_.ShowStatus("bearbeite " + artikel.pANR);
    ShowPicture(artikel.picPath);
    if (SucheShopartikel(shop_, artikel.pANR) != i) {
      // The first article of the number has been sent with its data already.
      form_.Note(Fill(messages::kNumberTwice, {artikel.pANR}));
      return true;
    }
    productRefused_ = !SucheOderLegeanArtikel(artikel.pANR).Accepted();
    return !productRefused_;  // the first refused product ends the pass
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
  if (step.katid == 0) {
    const ShopResult made = WooPostKategorie(access_, shop_, kat, HauptkatId, step);
    form_.Show(made);
    if (!made.Accepted()) throw ShopRefusal(Fill(messages::kCategoryNotCreated, {kat, made.refusal}));
  }
  KatUnveraendert(*WPAllKats, kat, HauptkatId, KatPOS, HKatPOS, step.unveraendert);
  if (!step.unveraendert) {
    form_.Show(WooPutKategorie(access_, shop_, *WPAllKats, kat, HauptkatId, KatPOS, HKatPOS, step));
    result = step.katid;
  }
  Katnam = step.Katnam;
  katslugOut = step.katslug;
  return result;
}

std::vector<int> CatalogueUpload::RowsOf(const std::string& anr) const {
  std::vector<int> rows;
  for (int r = 1; r <= WPAllArtikel->total; ++r) {
    const TWPArtikel& row = WPAllArtikel->artikel[static_cast<std::size_t>(r)];
    if (row.pANR == anr && !row.deleted) rows.push_back(r);
  }
  // The shop's oldest product of the number stays.
  std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) {
    const auto id = [this](int r) { return TryToInt(WPAllArtikel->artikel[static_cast<std::size_t>(r)].id).value_or(0); };
    return id(a) < id(b);
  });
  return rows;
}

void CatalogueUpload::TrashDuplicate(TWPArtikel& row) {
  // The shop refuses every update of a number two of its products carry.
  form_.ShowStatus(Fill(messages::kTrashingDuplicate, {row.pANR, row.id}));
  const ShopResult result = WooArtikelInPapierkorb(access_, shop_, ToInt(row.id, "Artikel-Id"));
  if (result.Accepted()) {
    row.deleted = true;
  } else {
    form_.Note(Fill(messages::kDuplicateNotTrashed, {row.pANR, row.id, result.refusal}));
  }
}

int CatalogueUpload::AppendProduct(int id, const std::string& anr) {
  TWPArtikel made;
  made.id = std::to_string(id);
  made.pANR = anr;
  made.pname = anr;
  WPAllArtikel->artikel.push_back(std::move(made));
  return ++WPAllArtikel->total;
}

void CatalogueUpload::RemoveCreated(int rowNumber) {
  TWPArtikel& row = WPAllArtikel->artikel[static_cast<std::size_t>(rowNumber)];
  std::string problem;
  try {
    const ShopResult removed = WooDelNeuenArtikel(access_, shop_, ToInt(row.id, "Artikel-Id"));
    if (!removed.Accepted()) problem = removed.refusal;
  } catch (const JobStop&) {
    throw;
  } catch (const std::exception& error) {
    problem = error.what();  // the shop's first refusal is what the merchant must see
  }
  row.deleted = problem.empty();
  form_.Note(problem.empty() ? Fill(messages::kCreatedRemoved, {row.pANR, row.id})
                             : Fill(messages::kCreatedNotRemoved, {row.pANR, row.id, problem}));
}

ShopResult CatalogueUpload::SucheOderLegeanArtikel(const std::string& anr) {
  const std::vector<int> rows = RowsOf(anr);
  for (std::size_t k = 1; k < rows.size(); ++k) {
    TrashDuplicate(WPAllArtikel->artikel[static_cast<std::size_t>(rows[k])]);
  }
  int rowNumber = rows.empty() ? 0 : rows.front();
  int id = rowNumber != 0 ? ToInt(WPAllArtikel->artikel[static_cast<std::size_t>(rowNumber)].id, "Artikel-Id") : 0;
  bool created = false;
  if (id == 0) {
    const ShopResult made = WooPostArtikel(access_, shop_, anr, id);
    form_.Show(made);
    if (!made.Accepted()) {
      throw ShopRefusal(Fill(messages::kOfArticle, {anr, Fill(messages::kProductNotCreated, {anr, made.refusal})}));
    }
    // Found again by a later article of the same number.
    rowNumber = AppendProduct(id, anr);
    created = true;
  }
  // The body is built from the first article of that number.
  const auto index = static_cast<std::size_t>(SucheShopartikel(shop_, anr));
  const int Katid = index < Unterkatid.size() ? Unterkatid[index] : 0;
  // Naming the picture again would make the shop fetch and store another copy.
  const TWPArtikel& row = WPAllArtikel->artikel[static_cast<std::size_t>(rowNumber)];
  const bool shown = !created && index != 0 && ShowsPicture(row, shop_.artikel[index]);
  if (!created && index != 0 && Unchanged(shop_.artikel[index], row, Katid, !shown)) {
    ++counts_.unchanged;
    form_.Note(Fill(messages::kUnchanged, {anr}));
    return {};
  }
  ++counts_.sent;
  ShopResult result;
  try {
    result = WooPutArtikel(access_, shop_, *WPAllKats, anr, id, shown, Katid);
    form_.Show(result);
    if (result.verdict == ShopResult::Verdict::RefusedForPicture && !shown) {
      result = WooPutArtikel(access_, shop_, *WPAllKats, anr, id, true, Katid);
      form_.Show(result);
    }
  } catch (const JobStop&) {
    throw;  // nothing more is sent after an answer without end
  } catch (const std::exception&) {
    // A product named after its number, without price or category, must
    // not stay in the shop.
    if (created) RemoveCreated(rowNumber);
    throw;
  }
  if (result.Accepted()) return result;
  if (created) RemoveCreated(rowNumber);
  form_.ShowError(Fill(messages::kOfArticle, {anr, result.refusal}));
  return result;
}

int CatalogueUpload::DelUnnoetigeKats() {
  for (int i = 1; i <= WPAllKats->total; ++i) {
    const TWPKategorie& row = WPAllKats->Kat[static_cast<std::size_t>(i)];
    form_.ShowStatus("Prüfe: " + row.name);
    const auto result = WooDelKategorie(access_, shop_, row.name, ToInt(row.id, "Kategorie-Id"));
    if (!result) continue;
    if (result->Accepted()) {
      ++counts_.categories;
    } else {
      NoteRefusedDeletion(Fill(messages::kCategoryDeletionRefused, {row.name, row.id, result->refusal}));
    }
  }
  return 0;
}

int CatalogueUpload::DelUnnoetigeArtikel() {
  for (int i = 1; i <= WPAllArtikel->total; ++i) {
    TWPArtikel& row = WPAllArtikel->artikel[static_cast<std::size_t>(i)];
    form_.ShowStatus("Prüfe: " + row.pANR);
    const auto result = WooDelArtikel(access_, shop_, row.pANR, ToInt(row.id, "Artikel-Id"));
    if (!result) continue;
    if (result->Accepted()) {
      ++counts_.products;
      row.deleted = true;
    } else {
      NoteRefusedDeletion(Fill(messages::kProductDeletionRefused, {row.pANR, row.id, result->refusal}));
    }
  }
  return 0;
}

bool CatalogueUpload::Unchanged(const TShopartikel& artikel, const TWPArtikel& product, int Katid, bool withPicture) {
  const bool picture = withPicture && !artikel.pic.empty();
  const std::string categoryId = ArtikelKategorie(artikel, *WPAllKats, Katid);
  if (!decimalSeparator_) {
    // Only a number with a "," needs to know how the shop reads it.
    const bool comma = (artikel.pPreis + artikel.aktionspreis + artikel.pgew + artikel.pppl + artikel.flwid).find(',') !=
                       std::string::npos;
    if (!comma) return ArtikelUnveraendert(artikel, product, categoryId, picture, '\0');
    decimalSeparator_ = WooGetDezimaltrenner(access_, shop_);
  }
  return ArtikelUnveraendert(artikel, product, categoryId, picture, *decimalSeparator_);
}

void CatalogueUpload::NoteRefusedDeletion(const std::string& note) {
  // The run goes on: an item left over does no harm to the upload.
  ++counts_.refused;
  form_.Note(note);
}

void CatalogueUpload::NoteSummary() {
  if (counts_.sent + counts_.unchanged > 0) {
    form_.Note(Fill(messages::kArticlesSummary, {std::to_string(counts_.sent), std::to_string(counts_.unchanged)}));
  }
  if (!cleanedUp_) return;
  form_.Note(Fill(messages::kCleanUpSummary, {std::to_string(counts_.categories), std::to_string(counts_.products),
                                              std::to_string(counts_.refused)}));
}

}  // namespace brixolt
