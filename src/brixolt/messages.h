// Every text of Brixolt's own that reaches the merchant or whoever helps:
// error boxes, error statuses, the status texts of its own, the journal's
// notes. "…" stands for what changes from case to case (platform::Fill);
// docs/Fehlerhilfe.md names every text as it stands here. The system's own
// status texts ("fertig", "bearbeite ...") stand where they are shown.
#pragma once

#include <array>
#include <string_view>

namespace brixolt::messages {

// ---- the job file and the outcome file
inline constexpr std::string_view kUsage =
    "Aufruf: brixolt \"-fn:=AUFTRAGSDATEI\" (so startet KORVANEL Brixolt mit einer Auftragsdatei; siehe README)";
inline constexpr std::string_view kTooManyArticles =
    "Die Auftragsdatei enthält … Artikel; mehr als … Artikel können nicht übertragen werden. Es wurde nichts "
    "gesendet.";
inline constexpr std::string_view kMissingMarker =
    "Die Auftragsdatei enthält kein „…“; der Text wurde nicht an den Shop gesendet.";
inline constexpr std::string_view kLineMissing =
    "Die Auftragsdatei hat nur … Zeilen; der letzte Artikelblock ist unvollständig (Zeile … fehlt).";
inline constexpr std::string_view kJobFileMissing =
    "Die Auftragsdatei „…“ wurde nicht gefunden; es ist keine Ergebnisdatei bekannt.";
inline constexpr std::string_view kNoOutcomeFile =
    "Keine Ergebnisdatei angegeben: die Zeile „fn“ der Auftragsdatei fehlt oder ist leer.";
inline constexpr std::string_view kNoCommand =
    "Kein Befehl erkannt: „…“; es wurde nichts gesendet (Groß- und Kleinschreibung zählt).";

// ---- the shop's answers
inline constexpr std::string_view kRequestFailed = "REST-Anforderung fehlgeschlagen: …";
inline constexpr std::string_view kEmptyAnswer = "Der Shop hat eine leere Antwort geliefert (HTTP-Status …).";
inline constexpr std::string_view kNoJson = "Die Antwort des Shops ist kein JSON: …";
inline constexpr std::string_view kServerError = "Der Shop antwortet mit HTTP-Status …";
inline constexpr std::string_view kNotANumber = "…: „…“ ist keine gültige ganze Zahl.";
inline constexpr std::string_view kCredentialsHint =
    " – Der Shop hat die Zugangsdaten nicht erhalten oder nicht angenommen: Der Schlüssel hat diese Rechte nicht "
    "(Webagentur), oder der Shop gibt die Kopfzeile „Authorization“ nicht an WordPress weiter (Hosting-Anbieter).";
inline constexpr std::string_view kTooManyRedirects =
    "Der Shop leitet mehr als … Mal um (zuletzt auf …); bitte die Adresse in KORVANEL prüfen.";
inline constexpr std::string_view kRedirectToHttp =
    "Der Shop leitet auf die unverschlüsselte Adresse … um; dorthin sendet Brixolt die Zugangsdaten nicht. Bitte die "
    "Webagentur fragen.";
inline constexpr std::string_view kShopMoved = "Der Shop leitet auf … um; bitte die Adresse in KORVANEL ändern.";

// ---- orders
inline constexpr std::string_view kTooManyOrders =
    "Der Shop hat mehr als … offene Bestellungen; so viele kann Brixolt nicht abrufen. Es wurde keine Bestellliste "
    "geschrieben.";
inline constexpr std::string_view kOrdersKeptChanging =
    "Die offenen Bestellungen haben sich während des Abrufs zu oft geändert; es wurde keine Bestellliste geschrieben. "
    "Bitte die Übertragung wiederholen.";
inline constexpr std::string_view kNotAnOrderNumber = "„…“ ist keine gültige Bestellnummer.";

// ---- pages (the not-found texts are the system's own)
inline constexpr std::string_view kPageWithout = "Der Shop hat eine Seite ohne „…“ geliefert: …";
inline constexpr std::string_view kNoAgbPage = "keine Seite mit \"agb\" gefunden";
inline constexpr std::string_view kNoVersPage = "keine Seite mit \"versand\", \"iefer\" oder \"ahlun\" gefunden";
inline constexpr std::string_view kNoDatsPage = "keine Seite mit \"atensch\" gefunden";

// ---- the catalogue upload
inline constexpr std::string_view kNoArticles =
    "Die Übertragung enthält keine Artikel; im Shop wurde nichts gelöscht oder geändert.";
inline constexpr std::string_view kTooManyCategories =
    "Der Shop hat mehr als 10 000 Kategorien; so viele kann Brixolt nicht abgleichen. Im Shop wurde nichts gelöscht "
    "oder geändert.";
inline constexpr std::string_view kTooManyProducts =
    "Der Shop hat mehr als 10 000 Artikel; so viele kann Brixolt nicht abgleichen. Im Shop wurde nichts gelöscht oder "
    "geändert.";
inline constexpr std::string_view kOfArticle = "Artikel „…“: …";
inline constexpr std::string_view kCategoryNotCreated = "Der Shop hat die Kategorie „…“ nicht angelegt: …";
inline constexpr std::string_view kProductNotCreated = "Der Shop hat den Artikel „…“ nicht angelegt: …";
inline constexpr std::string_view kTrashingDuplicate = "verschiebe doppelten Artikel … (Id …) in den Papierkorb";
inline constexpr std::string_view kNumberTwice =
    "Die Artikelnummer „…“ steht mehrfach in der Übertragung; es gelten die Angaben des ersten Artikels mit dieser "
    "Nummer.";
inline constexpr std::string_view kDuplicateNotTrashed =
    "Der Shop hat den doppelten Artikel „…“ (Id …) nicht in den Papierkorb verschoben: …";
inline constexpr std::string_view kCreatedRemoved =
    "Der eben angelegte Artikel „…“ (Id …) wurde wieder gelöscht, weil der Shop ihn nicht übernommen hat.";
inline constexpr std::string_view kCreatedNotRemoved =
    "Der eben angelegte Artikel „…“ (Id …) konnte nicht wieder gelöscht werden: …";
inline constexpr std::string_view kUnchanged = "Artikel „…“ ist im Shop unverändert; nichts gesendet.";
inline constexpr std::string_view kCategoryDeletionRefused =
    "Der Shop hat das Löschen der Kategorie „…“ (Id …) abgelehnt: …";
inline constexpr std::string_view kProductDeletionRefused =
    "Der Shop hat das Löschen des Artikels „…“ (Id …) abgelehnt: …";
inline constexpr std::string_view kArticlesSummary = "Artikel: … gesendet, … unverändert.";
inline constexpr std::string_view kCleanUpSummary =
    "Aufräumen: … Kategorien und … Artikel gelöscht, … Löschungen vom Shop abgelehnt.";

// ---- pictures ("Fehler bei : " is the system's own)
inline constexpr std::string_view kFailedAt = "Fehler bei : …";
inline constexpr std::string_view kMediaUnread =
    "Die Mediathek des Shops konnte nicht gelesen werden; es wurde kein Bild hochgeladen oder gelöscht.";
inline constexpr std::string_view kTooManyPictures =
    "Die Mediathek des Shops hat mehr als 10 000 Bilder; so viele kann Brixolt nicht abgleichen. Es wurde kein Bild "
    "hochgeladen oder gelöscht.";
inline constexpr std::string_view kDeletionRefused = "Löschen von … abgelehnt: …";
inline constexpr std::string_view kDeletionsRefused =
    "Der Shop hat … von … Löschungen abgelehnt, zuletzt bei …: …";

inline constexpr std::array kAll = {
    kUsage,           kTooManyArticles,     kMissingMarker,       kLineMissing,        kJobFileMissing,
    kNoOutcomeFile,   kNoCommand,           kRequestFailed,       kEmptyAnswer,
    kNoJson,          kServerError,         kNotANumber,         kCredentialsHint,
    kTooManyRedirects, kRedirectToHttp,     kShopMoved,           kTooManyOrders,      kOrdersKeptChanging,
    kNotAnOrderNumber, kPageWithout,        kNoAgbPage,           kNoVersPage,         kNoDatsPage,
    kNoArticles,      kTooManyCategories,   kTooManyProducts,     kOfArticle,          kCategoryNotCreated,
    kProductNotCreated, kTrashingDuplicate, kNumberTwice,         kDuplicateNotTrashed, kCreatedRemoved,
    kCreatedNotRemoved, kUnchanged,         kCategoryDeletionRefused, kProductDeletionRefused, kArticlesSummary,
    kCleanUpSummary,  kFailedAt,            kMediaUnread,         kTooManyPictures,    kDeletionRefused,
    kDeletionsRefused,
};

}  // namespace brixolt::messages
