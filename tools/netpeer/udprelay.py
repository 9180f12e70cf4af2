#!/usr/bin/env python3
"""A UDP relay on 127.0.0.1 that stands in for an internet link between joiners and a host.

Each link has a port of its own on the joiner's side and a socket of its own on the host's
side, so the host sees every joiner at a different address. Every datagram, in either
direction, is held for a one-way delay (the base plus jitter in [-jitter, +jitter]) or
lost, drawn from a seeded random source per link and direction.

By default the delay of a link drifts as a queue on a real path does: every --drift
milliseconds a new delay is drawn uniformly from the range and the link's delay moves to
it in a straight line, so it covers the whole range with the base as its mean while
datagrams keep their order (one is never delivered before one sent earlier). With
--reorder every datagram draws a delay of its own and may overtake others.

    udprelay.py --target 127.0.0.1:24680 --links 3 --delay 50 --jitter 10 --loss 0.02

With --outage LINKS:SECONDS the links named (0 the first, "all" for every one) go dark
in both directions for that long once the relay gets SIGUSR1: a home connection's outage.
Datagrams in the dark are lost, and counted apart.

It prints "relay PORT..." (the joiners' ports) once it listens, and on leaving a line
"relay stats {json}" with what it forwarded and lost. It leaves after --lifetime
seconds, on SIGTERM or SIGINT, whichever comes first.
"""

import argparse
import asyncio
import json
import random
import signal
import socket
import sys

LOOPBACK = "127.0.0.1"


class Direction:
    """One way of one link: the delay and loss of its datagrams and what happened to them."""

    def __init__(self, seed, delay_ms, jitter_ms, loss, reorder, drift_ms):
        self.rng = random.Random(seed)
        self.delay = delay_ms / 1000.0
        self.jitter = jitter_ms / 1000.0
        self.loss = loss
        self.reorder = reorder
        self.drift = drift_ms / 1000.0
        self.last = 0.0  # when the latest datagram accepted is due
        # The drifting delay goes from self.was (at self.since) to self.goal (at
        # self.since + drift).
        self.since = None
        self.was = self.goal = self.delay
        self.forwarded = 0
        self.lost = 0
        self.bytes = 0
        self.dark = 0  # datagrams lost to an outage
        self.darkuntil = None  # the loop time an outage of this direction ends at

    def draw(self):
        return self.delay + self.rng.uniform(-self.jitter, self.jitter)

    def drifting(self, now):
        if self.since is None:
            self.since, self.was, self.goal = now, self.draw(), self.draw()
        while now >= self.since + self.drift:
            self.since += self.drift
            self.was, self.goal = self.goal, self.draw()
        return self.was + (self.goal - self.was) * (now - self.since) / self.drift

    def schedule(self, loop, send, data):
        now = loop.time()
        if self.darkuntil is not None and now < self.darkuntil:
            self.dark += 1
            return
        lose = self.rng.random() < self.loss
        delay = max(0.0, self.draw() if self.reorder else self.drifting(now))
        if lose:
            self.lost += 1
            return
        due = now + delay
        if not self.reorder:
            # Timers due at the same moment may run in any order: keep them apart.
            due = max(due, self.last + 1e-6)
        self.last = due
        self.forwarded += 1
        self.bytes += len(data)
        loop.call_at(due, send, data)

    def stats(self):
        return {"forwarded": self.forwarded, "lost": self.lost, "bytes": self.bytes,
                "dark": self.dark}


class Link:
    """A joiner's port and the socket that talks to the host for it."""

    def __init__(self, loop, target, index, args):
        self.loop = loop
        self.target = target
        base = args.seed * 1000 + index * 2
        shape = (args.delay, args.jitter, args.loss, args.reorder, args.drift)
        self.up = Direction(base, *shape)
        self.down = Direction(base + 1, *shape)
        self.joiner = None  # the first address heard on the joiner's port
        self.strangers = 0  # datagrams from any other address, dropped
        self.outer = self.bind()
        self.inner = self.bind()
        loop.add_reader(self.outer.fileno(), self.fromjoiner)
        loop.add_reader(self.inner.fileno(), self.fromhost)

    @staticmethod
    def bind():
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.bind((LOOPBACK, 0))
        s.setblocking(False)
        return s

    def port(self):
        return self.outer.getsockname()[1]

    @staticmethod
    def drain(sock):
        while True:
            try:
                yield sock.recvfrom(65536)
            except (BlockingIOError, InterruptedError):
                return
            except OSError:
                # An ICMP refusal from a peer that has gone: nothing to forward.
                continue

    def fromjoiner(self):
        for data, address in self.drain(self.outer):
            if self.joiner is None:
                self.joiner = address
            if address != self.joiner:
                self.strangers += 1
                continue
            self.up.schedule(self.loop, self.tohost, data)

    def fromhost(self):
        for data, address in self.drain(self.inner):
            if address != self.target or self.joiner is None:
                self.strangers += 1
                continue
            self.down.schedule(self.loop, self.tojoiner, data)

    def tohost(self, data):
        self.send(self.inner, data, self.target)

    def tojoiner(self, data):
        self.send(self.outer, data, self.joiner)

    @staticmethod
    def send(sock, data, address):
        try:
            sock.sendto(data, address)
        except OSError:
            pass  # the other end is gone; a real link would lose it too

    def stats(self):
        return {"port": self.port(), "to_host": self.up.stats(),
                "to_joiner": self.down.stats(), "strangers": self.strangers}


def parseoutage(text):
    links, _, seconds = text.partition(":")
    try:
        chosen = None if links == "all" else [int(k) for k in links.split("+")]
        length = float(seconds)
    except ValueError:
        raise argparse.ArgumentTypeError("an outage is LINKS:SECONDS, e.g. 0:2 or all:12")
    if not 0 < length <= 60 or (chosen and min(chosen) < 0):
        raise argparse.ArgumentTypeError("an outage lasts up to 60 s, on links from 0")
    return chosen, length


def parseaddress(text):
    host, _, port = text.rpartition(":")
    if host not in (LOOPBACK, "localhost"):
        raise argparse.ArgumentTypeError("the relay forwards to 127.0.0.1 only")
    return (LOOPBACK, int(port))


def arguments(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--target", type=parseaddress, required=True, help="the host, 127.0.0.1:PORT")
    p.add_argument("--links", type=int, default=1, help="joiners to relay")
    p.add_argument("--delay", type=float, default=50.0, help="one-way delay, ms")
    p.add_argument("--jitter", type=float, default=10.0, help="plus or minus, ms")
    p.add_argument("--loss", type=float, default=0.02, help="share of datagrams lost, 0..1")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--drift", type=float, default=64.0,
                   help="ms between two draws of a link's drifting delay")
    p.add_argument("--reorder", action="store_true",
                   help="a delay of its own for every datagram: they may overtake each other")
    p.add_argument("--lifetime", type=float, default=600.0, help="seconds before it leaves")
    p.add_argument("--outage", type=parseoutage,
                   help="LINKS:SECONDS, links 0+1.. or all: dark that long from SIGUSR1 on")
    a = p.parse_args(argv)
    if not 1 <= a.links <= 8 or not 0.0 <= a.loss < 1.0 or a.delay < 0 or a.jitter < 0:
        p.error("links 1..8, loss in [0, 1), delay and jitter not negative")
    if a.drift <= 0:
        p.error("drift above 0 ms")
    if a.lifetime <= 0 or a.lifetime > 3600:
        p.error("lifetime in (0, 3600] seconds")
    if a.outage and a.outage[0] and max(a.outage[0]) >= a.links:
        p.error("an outage on links the relay has")
    return a


async def run(args):
    loop = asyncio.get_running_loop()
    links = [Link(loop, args.target, i, args) for i in range(args.links)]
    print("relay " + " ".join(str(link.port()) for link in links), flush=True)
    stop = asyncio.Event()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set)
    if args.outage:
        chosen, length = args.outage

        def darken():
            until = loop.time() + length
            for k, link in enumerate(links):
                if chosen is None or k in chosen:
                    link.up.darkuntil = link.down.darkuntil = until
            print("relay outage %g s" % length, flush=True)
        loop.add_signal_handler(signal.SIGUSR1, darken)
    try:
        await asyncio.wait_for(stop.wait(), args.lifetime)
    except asyncio.TimeoutError:
        pass
    print("relay stats " + json.dumps([link.stats() for link in links]), flush=True)
    for link in links:
        loop.remove_reader(link.outer.fileno())
        loop.remove_reader(link.inner.fileno())
        link.outer.close()
        link.inner.close()


def main(argv=None):
    asyncio.run(run(arguments(argv)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
