// Natively the client is exercised through given transports only: the
// system transport refuses every connection.
#include "net/http_client.h"
#include "net/http_connection.h"

namespace {

class NoSocketTransport : public HttpTransport {
public:
    int Connect(const String&, int, uint32_t, uint32_t, HttpConnection** connection,
                int* socketError) override {
        *connection = nullptr;
        *socketError = 0;
        return kHttpNoSocket;
    }
};

NoSocketTransport gNoSocketTransport;
String gLocalHostName;

}  // namespace

bool StartNetwork() { return true; }

const String& LocalHostName() { return gLocalHostName; }

HttpTransport& SystemHttpTransport() { return gNoSocketTransport; }
