#include "online/onlinediscovery.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

// Every responder with its host: ENet's intercept callback is told only the host.
std::vector<std::pair<ENetHost*, CDiscoveryResponder*>> responders;

int ENET_CALLBACK intercept(ENetHost* host, ENetEvent* /*event*/) {
    for (auto& r : responders)
        if (r.first == host) return r.second->take();
    return 0;
}

} // namespace

CDiscoveryResponder::CDiscoveryResponder(ENetHost* h) : host(h) {
    responders.emplace_back(h, this);
    host->intercept = intercept;
}

CDiscoveryResponder::~CDiscoveryResponder() {
    // The host may be destroyed already: only the list is touched.
    for (size_t i = 0; i < responders.size(); i++)
        if (responders[i].second == this) responders.erase(responders.begin() + i--);
}

int CDiscoveryResponder::take() {
    ENetHost* h = host;
    uint32_t token = 0;
    const CDiscoveryKind kind =
        parsediscovery(h->receivedData, h->receivedDataLength, &token, nullptr);
    if (kind == DISCOVERY_NONE) return 0;
    if (kind == DISCOVERY_MALFORMED) {
        counts.malformed++;
        return 1;
    }
    if (kind == DISCOVERY_ANSWER) return 1; // another host's answer is nothing to this one
    if (!limiter.allow(h->receivedAddress.host, enet_time_get())) {
        counts.limited++;
        return 1;
    }
    CDiscoveryAnswer answer;
    answer.token = token;
    if (!fill || !fill(answer)) return 1;
    // Kept between answers so that answering allocates once.
    static std::vector<uint8_t> bytes;
    encodeanswer(answer, bytes);
    ENetBuffer buffer;
    buffer.data = bytes.data();
    buffer.dataLength = bytes.size();
    if (enet_socket_send(h->socket, &h->receivedAddress, &buffer, 1) > 0) counts.answered++;
    return 1;
}

void loginname(char* out, size_t outsize) {
    if (outsize == 0) return;
    const char* name = getenv("LOGNAME");
    if (!name || !*name) name = getenv("USER");
    if (!name || !*name) {
        const passwd* pw = getpwuid(geteuid());
        name = pw ? pw->pw_name : nullptr;
    }
    char clean[DISCOVERY_NAMESIZE + 1];
    printablecopy(name, clean, sizeof clean);
    snprintf(out, outsize, "%s", clean[0] ? clean : "host");
}
