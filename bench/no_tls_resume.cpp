// Loaded with LD_PRELOAD by the catalogue benchmark over TLS: libcurl hands
// out no share handle, so no TLS session outlives its exchange and every
// connection pays a full handshake, as before the sessions were shared.
#include <curl/curl.h>

extern "C" CURLSH* curl_share_init(void) { return nullptr; }
