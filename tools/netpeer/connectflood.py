#!/usr/bin/env python3
"""Forged connection attempts for the test bed: ENet CONNECT-shaped datagrams to a host on
127.0.0.1, each from a socket of its own, that never finish the handshake.

    connectflood.py --port PORT [--sockets 16] [--rounds 1] [--spacing 0.5]

Each round sends one CONNECT from every socket; the host answers each with its half of the
handshake and waits for an acknowledgement that never comes. Bounded: at most 64 sockets
and 10 rounds, loopback only, and the program ends within a few seconds. It prints how
many datagrams it sent and how many answers came back.
"""

import argparse
import random
import select
import socket
import struct
import sys
import time

MAXIMUM_PEER_ID = 0xFFF
HEADER_FLAG_SENT_TIME = 1 << 15
COMMAND_CONNECT = 2
COMMAND_FLAG_ACKNOWLEDGE = 1 << 7


def connect_datagram(connect_id, sent_time):
    """A CONNECT as an ENet client sends it first: the protocol header with its sent
    time, the command header and the connect command, in network byte order."""
    header = struct.pack("!HH", MAXIMUM_PEER_ID | HEADER_FLAG_SENT_TIME, sent_time & 0xFFFF)
    command = struct.pack("!BBH", COMMAND_CONNECT | COMMAND_FLAG_ACKNOWLEDGE, 0xFF, 1)
    body = struct.pack("!HBBIIIIIIIIII", 0, 0xFF, 0xFF, 1392, 32768, 2, 0, 0, 5000, 2, 2,
                       connect_id, 0)
    return header + command + body


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--sockets", type=int, default=16)
    p.add_argument("--rounds", type=int, default=1)
    p.add_argument("--spacing", type=float, default=0.5, help="seconds between rounds")
    p.add_argument("--seed", type=int, default=1)
    a = p.parse_args(argv)
    if not 1 <= a.sockets <= 64 or not 1 <= a.rounds <= 10 or not 0 <= a.spacing <= 2:
        p.error("1..64 sockets, 1..10 rounds, spacing 0..2 s")
    rng = random.Random(a.seed)
    target = ("127.0.0.1", a.port)
    socks = []
    sent = answers = 0
    try:
        for _ in range(a.sockets):
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind(("127.0.0.1", 0))
            s.setblocking(False)
            socks.append(s)
        begun = time.monotonic()
        for r in range(a.rounds):
            for s in socks:
                s.sendto(connect_datagram(rng.getrandbits(32), int((time.monotonic() - begun)
                                                                   * 1000)), target)
                sent += 1
            # Reads the answers, never acknowledging them, until the next round.
            until = time.monotonic() + (a.spacing if r + 1 < a.rounds else 0.2)
            while time.monotonic() < until:
                ready, _, _ = select.select(socks, [], [], max(0.0, until - time.monotonic()))
                for s in ready:
                    try:
                        s.recvfrom(2048)
                        answers += 1
                    except BlockingIOError:
                        pass
    finally:
        for s in socks:
            s.close()
    print("connectflood: sent %d, answers %d" % (sent, answers))
    return 0


if __name__ == "__main__":
    sys.exit(main())
