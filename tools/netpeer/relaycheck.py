#!/usr/bin/env python3
"""Checks that udprelay.py does to datagrams what it says: none arrives before the shortest
delay asked for, most take the delay asked for (within the jitter and a little scheduling
slack: a busy machine may deliver late, never early), the delays spread over the jitter,
about the share asked for is lost, the order is kept, the host's answers reach the joiner,
and a stranger writing to a joiner's port is not forwarded; and that an outage darkens the
link both ways for the time asked from SIGUSR1 on, and only then. Exits 1 with a line per
fault."""

import os
import select
import signal
import socket
import statistics
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DELAY, JITTER, LOSS, COUNT = 50.0, 10.0, 0.05, 3000
RATE = 1000.0  # datagrams a second
SLACK = 8.0  # ms a loaded machine may deliver most datagrams late


def main():
    host = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    host.bind(("127.0.0.1", 0))
    relay = subprocess.Popen([sys.executable, os.path.join(HERE, "udprelay.py"), "--target",
                              "127.0.0.1:%d" % host.getsockname()[1], "--delay", str(DELAY),
                              "--jitter", str(JITTER), "--loss", str(LOSS), "--seed", "7",
                              "--lifetime", "60"], stdout=subprocess.PIPE, text=True)
    faults = []
    try:
        port = int(relay.stdout.readline().split()[1])
        joiner = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        joiner.bind(("127.0.0.1", 0))
        stranger = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        delays, order, answers = [], [], 0
        begun = time.monotonic()
        sent = 0
        # A datagram a millisecond; the host answers each one it gets.
        while time.monotonic() - begun < COUNT / RATE + 1.0:
            now = time.monotonic()
            while sent < COUNT and sent < (now - begun) * RATE:
                joiner.sendto(struct.pack("<Id", sent, time.monotonic()), ("127.0.0.1", port))
                sent += 1
                if sent == 1:
                    time.sleep(0.01)  # the relay knows the joiner before the stranger writes
                    stranger.sendto(struct.pack("<Id", 0xffffffff, 0.0), ("127.0.0.1", port))
            ready, _, _ = select.select([host, joiner], [], [], 0.0005)
            for s in ready:
                data, address = s.recvfrom(64)
                n, at = struct.unpack("<Id", data)
                if s is host:
                    if n == 0xffffffff:
                        faults.append("a stranger's datagram was forwarded")
                        continue
                    delays.append((time.monotonic() - at) * 1000)
                    order.append(n)
                    host.sendto(data, address)
                else:
                    answers += 1
        lost = 1 - len(delays) / COUNT
        if not delays:
            faults.append("nothing arrived")
        else:
            ranked = sorted(delays)
            low, mid, high = (ranked[int(len(ranked) * q)] for q in (0.1, 0.5, 0.9))
            if ranked[0] < DELAY - JITTER - 0.5:
                faults.append("a datagram took %.1f ms, under %g - %g" % (ranked[0], DELAY, JITTER))
            if high > DELAY + JITTER + SLACK:
                faults.append("a tenth of the datagrams took over %.1f ms, not %g + %g"
                              % (high, DELAY, JITTER))
            if high - low < JITTER:
                faults.append("delays %.1f..%.1f ms in the middle 80%%: hardly any jitter"
                              % (low, high))
            if not DELAY - 5 <= mid <= DELAY + 5:
                faults.append("median delay %.1f ms, not %g" % (mid, DELAY))
            if order != sorted(order):
                faults.append("datagrams overtook each other")
            if abs(lost - LOSS) > 0.02:
                faults.append("%.1f%% lost, not %g%%" % (lost * 100, LOSS * 100))
            # Answers are lost on the way back too.
            if not 0.85 * len(delays) < answers <= len(delays):
                faults.append("%d answers reached the joiner of %d sent" % (answers, len(delays)))
        print("relay check: %d of %d arrived (%.1f%% lost), delay %.1f..%.1f ms, median %.1f; "
              "%d answers back" % (len(delays), COUNT, lost * 100, min(delays or [0]),
                                   max(delays or [0]), statistics.median(delays or [0]), answers))
    finally:
        relay.terminate()
        relay.wait(10)
    faults += outage()
    for f in faults:
        print("relay check: " + f)
    return 1 if faults else 0


def outage():
    """A datagram a millisecond for 1.5 s through a link without delay spread or loss,
    dark for OUTAGE s from half a second on: what was sent in the dark is lost both ways,
    what was sent well before or after it arrives. The faults found."""
    OUTAGE, MARGIN = 0.5, 0.05  # seconds; the margin covers the signal's way and the delay
    host = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    host.bind(("127.0.0.1", 0))
    relay = subprocess.Popen([sys.executable, os.path.join(HERE, "udprelay.py"), "--target",
                              "127.0.0.1:%d" % host.getsockname()[1], "--delay", "5",
                              "--jitter", "0", "--loss", "0", "--lifetime", "30",
                              "--outage", "0:%g" % OUTAGE], stdout=subprocess.PIPE, text=True)
    faults = []
    try:
        port = int(relay.stdout.readline().split()[1])
        joiner = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        joiner.bind(("127.0.0.1", 0))
        sent, arrived, answered = {}, set(), set()
        begun = time.monotonic()
        dark = None
        while time.monotonic() - begun < 1.6:
            now = time.monotonic() - begun
            if dark is None and now >= 0.5:
                relay.send_signal(signal.SIGUSR1)
                dark = now
            if now < 1.5 and len(sent) < now * 1000:
                n = len(sent)
                sent[n] = now
                joiner.sendto(struct.pack("<Id", n, now), ("127.0.0.1", port))
            ready, _, _ = select.select([host, joiner], [], [], 0.0005)
            for s in ready:
                data, address = s.recvfrom(64)
                n, _ = struct.unpack("<Id", data)
                if s is host:
                    arrived.add(n)
                    host.sendto(data, address)
                else:
                    answered.add(n)
        inside = [n for n, t in sent.items() if dark + MARGIN < t < dark + OUTAGE - MARGIN]
        outside = [n for n, t in sent.items()
                   if t < dark - MARGIN or dark + OUTAGE + MARGIN < t < 1.4]
        if any(n in arrived for n in inside):
            faults.append("%d datagrams sent in the outage arrived"
                          % sum(n in arrived for n in inside))
        # An answer to a datagram sent just before the outage meets it on the way back.
        back = [n for n in outside if sent[n] < dark - MARGIN - 0.02 or sent[n] > dark + OUTAGE]
        if not inside or any(n not in arrived for n in outside) or \
                any(n not in answered for n in back):
            faults.append("of %d datagrams sent outside the outage %d arrived and %d of %d were "
                          "answered" % (len(outside), sum(n in arrived for n in outside),
                                        sum(n in answered for n in back), len(back)))
        print("relay check: an outage of %g s lost %d of %d datagrams sent in it; %d of %d "
              "outside it arrived" % (OUTAGE, sum(n not in arrived for n in inside), len(inside),
                                      sum(n in arrived for n in outside), len(outside)))
    finally:
        relay.terminate()
        relay.wait(10)
    return faults


if __name__ == "__main__":
    sys.exit(main())
