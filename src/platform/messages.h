// The texts of the platform layer that reach the merchant: files that
// cannot be read or written, answers of the wrong shape, exchanges that
// failed. "…" stands for what changes from case to case (platform::Fill);
// docs/Fehlerhilfe.md names every text as it stands here.
#pragma once

#include <array>
#include <string_view>

namespace platform::messages {

inline constexpr std::string_view kFileUnreadable = "Datei „…“ kann nicht gelesen werden.";
inline constexpr std::string_view kFileNotCreated = "Datei „…“ kann nicht angelegt werden.";
inline constexpr std::string_view kFileNotWritten = "Datei „…“ kann nicht geschrieben werden.";
inline constexpr std::string_view kFileNotWrittenBecause = "Datei „…“ kann nicht geschrieben werden: …";
inline constexpr std::string_view kFileHeld =
    "Datei „…“ kann nicht ersetzt werden: sie ist schreibgeschützt oder noch von einem anderen Programm (etwa "
    "KORVANEL) geöffnet.";
inline constexpr std::string_view kFileNotFound = "Datei „…“ nicht gefunden.";
inline constexpr std::string_view kFolderNotFound = "Ordner „…“ nicht gefunden.";
inline constexpr std::string_view kUnknownError = "unbekannter Fehler";

// An answer of the wrong shape; the expected shape is one of the two below.
inline constexpr std::string_view kWrongShape = "Der Shop hat … geliefert, sondern: …";
inline constexpr std::string_view kNoList = "keine JSON-Liste";
inline constexpr std::string_view kNoObject = "kein JSON-Objekt";

// A failed exchange (FailureText): the cause, then the library's code. The
// caller says whom the exchange was with (Brixolt: the shop, Pavento: the
// download server), so these name neither.
inline constexpr std::string_view kNoConnection = "Keine Verbindung möglich, oder sie wurde unterbrochen.";
inline constexpr std::string_view kTimeOut = "Zeitüberschreitung: innerhalb von … Sekunden kam keine Antwort.";
inline constexpr std::string_view kTlsFailed =
    "Die sichere Verbindung ist fehlgeschlagen: das Zertifikat der Adresse ist ungültig oder nicht vertrauenswürdig.";
inline constexpr std::string_view kOutOfMemory = "Nicht genug Speicher für die Antwort.";
inline constexpr std::string_view kAnswerTooLarge =
    "Die Antwort ist größer als … MB; sie wurde nicht weiter gelesen und die Übertragung abgebrochen.";
inline constexpr std::string_view kCancelled = "Die Anfrage wurde abgebrochen.";
inline constexpr std::string_view kBadRequest = "Die Anfrage ist ungültig und wurde nicht gesendet.";
inline constexpr std::string_view kFailureCode = " (Fehler …)";

// Why Windows refuses an installer's signature (Pavento says it in brackets).
inline constexpr std::string_view kNoSignature = "die Datei trägt keine Signatur";
inline constexpr std::string_view kChangedAfterSigning = "die Datei wurde nach dem Signieren verändert";
inline constexpr std::string_view kBrokenSignature = "die Signatur ist beschädigt";
inline constexpr std::string_view kUntrustedRoot = "Windows vertraut dem Zertifikat der Signatur nicht";
inline constexpr std::string_view kExpired = "das Zertifikat der Signatur ist abgelaufen";
inline constexpr std::string_view kTimestampUnchecked = "der Zeitstempel der Signatur lässt sich nicht prüfen";
inline constexpr std::string_view kRevoked = "das Zertifikat der Signatur wurde widerrufen";
inline constexpr std::string_view kWrongUsage = "das Zertifikat ist nicht zum Signieren von Programmen bestimmt";
inline constexpr std::string_view kOtherRefusal = "Windows erkennt die Signatur nicht an, Fehler …";
inline constexpr std::string_view kInvalidAtTimestamp = "das Zertifikat der Signatur galt zur Zeit ihres Zeitstempels nicht";
inline constexpr std::string_view kExpiredTimestampUnchecked =
    "das Zertifikat der Signatur ist abgelaufen, und ihr Zeitstempel lässt sich nicht prüfen";
inline constexpr std::string_view kNoTrustStore = "unter Linux gibt es keinen Windows-Zertifikatspeicher";

inline constexpr std::array kAll = {
    kFileUnreadable, kFileNotCreated, kFileNotWritten, kFileNotWrittenBecause, kFileHeld,   kFileNotFound,
    kFolderNotFound, kUnknownError,   kWrongShape,     kNoList,                kNoObject,   kNoConnection,
    kTimeOut,        kTlsFailed,      kOutOfMemory,    kAnswerTooLarge,        kCancelled,  kBadRequest,
    kFailureCode,    kNoSignature,    kChangedAfterSigning, kBrokenSignature, kUntrustedRoot, kExpired,
    kTimestampUnchecked, kRevoked, kWrongUsage, kOtherRefusal, kInvalidAtTimestamp, kExpiredTimestampUnchecked,
    kNoTrustStore,
};

}  // namespace platform::messages
