// The network seam of the page: a browser has no UDP, so the transport online play
// runs on cannot start there. Every call fails as ENet fails on a machine without a
// network, and the online page says so in its own words; local play is untouched.

#include <enet/enet.h>

#include <cstring>

extern "C" {

int enet_initialize() {
    return -1;
}

void enet_deinitialize() {}

enet_uint32 enet_time_get() {
    return 0;
}

ENetHost* enet_host_create(const ENetAddress*, size_t, size_t, enet_uint32, enet_uint32) {
    return nullptr;
}

void enet_host_destroy(ENetHost*) {}

ENetPeer* enet_host_connect(ENetHost*, const ENetAddress*, size_t, enet_uint32) {
    return nullptr;
}

int enet_host_service(ENetHost*, ENetEvent* event, enet_uint32) {
    if (event) memset(event, 0, sizeof *event);
    return -1;
}

void enet_host_flush(ENetHost*) {}

int enet_address_set_host(ENetAddress*, const char*) {
    return -1;
}

int enet_address_set_host_ip(ENetAddress*, const char*) {
    return -1;
}

int enet_address_get_host_ip(const ENetAddress*, char*, size_t) {
    return -1;
}

ENetPacket* enet_packet_create(const void*, size_t, enet_uint32) {
    return nullptr;
}

void enet_packet_destroy(ENetPacket*) {}

int enet_peer_send(ENetPeer*, enet_uint8, ENetPacket*) {
    return -1;
}

void enet_peer_disconnect(ENetPeer*, enet_uint32) {}

void enet_peer_disconnect_later(ENetPeer*, enet_uint32) {}

void enet_peer_disconnect_now(ENetPeer*, enet_uint32) {}

void enet_peer_reset(ENetPeer*) {}

void enet_peer_ping(ENetPeer*) {}

void enet_peer_ping_interval(ENetPeer*, enet_uint32) {}

void enet_peer_timeout(ENetPeer*, enet_uint32, enet_uint32, enet_uint32) {}

int enet_socket_get_address(ENetSocket, ENetAddress*) {
    return -1;
}

ENetSocket enet_socket_create(ENetSocketType) {
    return ENET_SOCKET_NULL;
}

void enet_socket_destroy(ENetSocket) {}

int enet_socket_bind(ENetSocket, const ENetAddress*) {
    return -1;
}

int enet_socket_set_option(ENetSocket, ENetSocketOption, int) {
    return -1;
}

int enet_socket_send(ENetSocket, const ENetAddress*, const ENetBuffer*, size_t) {
    return -1;
}

int enet_socket_receive(ENetSocket, ENetAddress*, ENetBuffer*, size_t) {
    return -1;
}

} // extern "C"
