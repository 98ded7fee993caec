// Every text of Pavento's own that reaches the merchant or whoever helps:
// error boxes and the status bar texts that say why nothing was started.
// "…" stands for what changes from case to case (platform::Fill);
// docs/Fehlerhilfe.md names every text as it stands here. The system's own
// texts ("Laden ... ", "Update geladen", "Update gespeichert") stand where
// they are shown.
#pragma once

#include <array>
#include <string_view>

namespace pavento::messages {

inline constexpr std::string_view kBadTargetFolder =
    "Der Zielordner „…“ enthält Zeichen, die in einem Pfad nicht erlaubt sind.";
inline constexpr std::string_view kBadDownloadHost = "Die Adresse des Download-Servers „…“ ist ungültig.";
inline constexpr std::string_view kDownloadFailed = "Der Download ist fehlgeschlagen: …";
inline constexpr std::string_view kTooLarge =
    "Der Download ist fehlgeschlagen: Die Datei ist größer als 4 GiB und damit kein Installationsprogramm der "
    "Access-Laufzeitversion.";
inline constexpr std::string_view kRedirected =
    "Der Download ist fehlgeschlagen: Der Download-Server leitet auf eine andere Adresse um (…).";
inline constexpr std::string_view kServerStatus = "Der Download ist fehlgeschlagen: Der Download-Server antwortet mit ….";
inline constexpr std::string_view kCannotSave = "Das Installationsprogramm kann nicht gespeichert werden: …";
inline constexpr std::string_view kCheckingSignature = "Signatur wird geprüft ...";
inline constexpr std::string_view kSignatureNotChecked =
    "Signatur nicht geprüft (…); nur das Windows-Programm prüft sie.";
inline constexpr std::string_view kSignatureChecked = "Signatur von … geprüft";
inline constexpr std::string_view kNotSigned = "Die heruntergeladene Datei ist nicht von Microsoft signiert (…)";
inline constexpr std::string_view kSignedByOther =
    "Die heruntergeladene Datei ist nicht von Microsoft signiert, sondern von „…“";
inline constexpr std::string_view kDeleted = "…; sie wurde gelöscht und nicht gestartet.";
inline constexpr std::string_view kNotDeleted = "…; sie wurde nicht gestartet, ließ sich aber nicht löschen: …";

inline constexpr std::array kAll = {
    kBadTargetFolder,   kBadDownloadHost,     kDownloadFailed,    kTooLarge,   kRedirected,
    kServerStatus,      kCannotSave,          kCheckingSignature, kSignatureNotChecked, kSignatureChecked,
    kNotSigned,         kSignedByOther,       kDeleted,           kNotDeleted,
};

}  // namespace pavento::messages
