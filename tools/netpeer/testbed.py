#!/usr/bin/env python3
"""The loopback test bed of online play: whole matches of 2 to 4 machines on 127.0.0.1.

Every case runs one host and its joiners (bopfray_netpeer, computer players on every slot,
each machine feeding seeded, changing controls for its own slots) with each joiner talking
to the host through udprelay.py, which adds a one-way delay, jitter and loss. All cases run
side by side. A case passes when every machine confirmed the frames asked for, the
checksums of all machines agree on every confirmed frame they have in common, each
machine's replay of its confirmed controls gives the same checksums, and every machine went
back and simulated again at least once (so the guesses really missed); and no machine
refused a message or packet of the others, which are all honest.

    testbed.py --peer build/tools/netpeer/bopfray_netpeer --data build/data \\
        --machines 2,3,4 --profiles 50:10:0.02,100:20:0.05 --frames 10000 \\
        --table table.txt

A profile is DELAY:JITTER:LOSS, milliseconds one way and a share lost. It prints the table
(machines x link profile: frames, rollbacks per second, average and deepest rollback,
worst frame CPU time, stalls, the share of frames the worst machine stood still, waits,
machines dropped, packets dropped, checksum agreement) and exits 1 when a
case failed. Every process it starts has a bounded life.
"""

import argparse
import concurrent.futures
import json
import os
import pathlib
import re
import select
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent
FRAME_SECONDS = 0.016
LOST_SECONDS = 10.0  # the silence after which a machine's connection is lost


class Profile:
    def __init__(self, text):
        parts = text.split(":")
        if len(parts) != 3:
            raise argparse.ArgumentTypeError("a profile is DELAY:JITTER:LOSS, e.g. 50:10:0.02")
        self.delay, self.jitter, self.loss = float(parts[0]), float(parts[1]), float(parts[2])
        if self.delay < 0 or self.jitter < 0 or not 0 <= self.loss < 1:
            raise argparse.ArgumentTypeError("delay and jitter not negative, loss in [0, 1)")

    def name(self):
        return "%g ms ± %g, %g%% loss" % (self.delay, self.jitter, self.loss * 100)

    def tag(self):
        return "%g-%g-%g" % (self.delay, self.jitter, self.loss * 100)


def readline(proc, pattern, seconds):
    """The first line of proc's standard output that matches, within seconds, and what came
    after it; (None, what came) when none did."""
    fd = proc.stdout.fileno()
    deadline = time.monotonic() + seconds
    pending = b""
    while True:
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            m = re.match(pattern, line.decode(errors="replace"))
            if m:
                return m, pending
        left = deadline - time.monotonic()
        if left <= 0:
            return None, pending
        ready, _, _ = select.select([fd], [], [], min(left, 0.5))
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                return None, pending
            pending += chunk


def stop(proc, seconds=5):
    if proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(seconds)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Outage:
    """PEER:START_FRAME:SECONDS: the link of machine PEER (0 the host: every link; k the
    k-th joiner started) goes dark both ways for SECONDS once its match gets to
    START_FRAME."""

    def __init__(self, text):
        parts = text.split(":")
        try:
            self.peer, self.frame, self.seconds = int(parts[0]), int(parts[1]), float(parts[2])
        except (IndexError, ValueError):
            raise argparse.ArgumentTypeError("an outage is PEER:START_FRAME:SECONDS, e.g. 1:300:2")
        if len(parts) != 3 or not 0 <= self.peer < 4 or self.frame < 1 or \
                not 0 < self.seconds <= 60:
            raise argparse.ArgumentTypeError("an outage of machine 0..3, from frame 1 on, "
                                             "up to 60 s")

    def tag(self):
        return "out%d-%g" % (self.peer, self.seconds)


class Case:
    def __init__(self, args, machines, profile, index, nudge=None, misbehave=None, outage=None):
        self.args = args
        self.nudge = nudge  # the frame the first joiner starts moving a player alone at
        self.misbehave = misbehave  # how the last joiner breaks its messages, from a third on
        self.outage = outage  # an Outage of one machine's link, or None
        self.machines = machines
        self.profile = profile
        self.seed = args.seed + index
        self.dir = pathlib.Path(args.out) / ("%d-m%d-%s%s%s%s" % (
            index, machines, profile.tag(), "-nudged" if nudge else "",
            "-" + misbehave if misbehave else "", "-" + outage.tag() if outage else ""))
        self.dir.mkdir(parents=True, exist_ok=True)
        self.reports = []
        self.relaystats = None
        self.problems = []

    def peercommand(self, role, json_path):
        a = self.args
        c = [a.peer] + role + ["--frames", str(a.frames), "--json", str(json_path)]
        return c

    def attempt(self):
        """run, with a fault of the bed itself reported as the case's problem."""
        try:
            return self.run()
        except Exception as e:  # noqa: BLE001 - any fault fails the case, not the run
            self.problems.append("the test bed failed: %r" % e)
            return self

    def run(self):
        a = self.args
        lifetime = min(a.frames * FRAME_SECONDS * 1.5 + 60, 3600)
        if self.outage:
            lifetime += self.outage.seconds
        out = self.outage
        # What came on a machine's standard output before the bed stopped reading it.
        early = {}
        procs = []
        logs = []

        def spawn(command, name, **kw):
            log = open(self.dir / (name + ".err"), "w")
            logs.append(log)
            p = subprocess.Popen(command, cwd=a.data, stdout=subprocess.PIPE, stderr=log, **kw)
            procs.append((name, p))
            return p

        try:
            say = lambda k: ["--say-frame", str(out.frame)] if out and out.peer == k else []
            host = spawn(self.peercommand(
                ["--host", "0", "--machines", str(self.machines), "--seed", str(self.seed),
                 "--level", a.level, "--mode", str(a.mode), "--delay", str(a.delay),
                 "--input-seed", str(self.seed * 10)] + say(0), self.dir / "peer0.json"), "peer0")
            m, early[host] = readline(host, r"netpeer: hosting on port (\d+)", 20)
            if not m:
                self.problems.append("the host did not start listening")
                return self
            relay = spawn([sys.executable, str(HERE / "udprelay.py"), "--target",
                           "127.0.0.1:" + m.group(1), "--links", str(self.machines - 1),
                           "--delay", str(self.profile.delay), "--jitter",
                           str(self.profile.jitter), "--loss", str(self.profile.loss),
                           "--seed", str(self.seed), "--lifetime", str(lifetime)]
                          + (["--outage", "%s:%g" % ("all" if out.peer == 0 else out.peer - 1,
                                                     out.seconds)] if out else []), "relay")
            m, relayout = readline(relay, r"relay ([\d ]+)$", 10)
            if not m:
                self.problems.append("the relay did not start")
                return self
            ports = m.group(1).split()
            for k, port in enumerate(ports, 1):
                nudge = ["--nudge-at", str(self.nudge)] if self.nudge and k == 1 else []
                if self.misbehave and k == len(ports):
                    nudge += ["--misbehave", self.misbehave, "--misbehave-at",
                              str(max(1, a.frames // 3))]
                spawn(self.peercommand(
                    ["--join", "127.0.0.1:" + port, "--input-seed", str(self.seed * 10 + k)]
                    + nudge + say(k), self.dir / ("peer%d.json" % k)), "peer%d" % k)
            if out:
                # The link goes dark when the machine says it got to the frame.
                sayer = procs[0][1] if out.peer == 0 else procs[1 + out.peer][1]
                m, rest = readline(sayer, r"netpeer: frame \d+$", lifetime)
                early[sayer] = early.get(sayer, b"") + (m.group(0).encode() + b"\n" if m else b"") \
                    + rest
                if m:
                    relay.send_signal(signal.SIGUSR1)
                else:
                    self.problems.append("peer %d never got to frame %d" % (out.peer, out.frame))
            deadline = time.monotonic() + lifetime + 30
            for name, p in procs:
                if p is relay:
                    continue
                try:
                    p.wait(max(1.0, deadline - time.monotonic()))
                except subprocess.TimeoutExpired:
                    self.problems.append("%s did not end in time" % name)
                    stop(p)
                (self.dir / (name + ".out")).write_bytes(early.get(p, b"") + p.stdout.read())
                if p.returncode != 0:
                    self.problems.append("%s exited with %d" % (name, p.returncode))
            stop(relay)
            out = (relayout + relay.stdout.read()).decode(errors="replace")
            m = re.search(r"^relay stats (.*)$", out, re.M)
            if m:
                self.relaystats = json.loads(m.group(1))
        finally:
            for _, p in procs:
                stop(p)
            for log in logs:
                log.close()
        self.check()
        return self

    def check(self):
        for k in range(self.machines):
            path = self.dir / ("peer%d.json" % k)
            try:
                self.reports.append(json.loads(path.read_text()))
            except (OSError, ValueError) as e:
                self.problems.append("no report from peer %d (%s)" % (k, e))
        if len(self.reports) != self.machines:
            return
        first = self.reports[0]["checksums"]
        for k, r in enumerate(self.reports):
            if r["frames"] < self.args.frames:
                self.problems.append("peer %d confirmed %d frames of %d (%s: %s)"
                                     % (k, r["frames"], self.args.frames, r["end"], r["line"]))
            if r["outoforder"]:
                self.problems.append("peer %d was told %d frames out of turn" % (k, r["outoforder"]))
            if r.get("drops"):
                self.problems.append("peer %d saw machines %s dropped (%s)"
                                     % (k, ", ".join(str(d) for d in r["drops"]), r["line"]))
            elif r["replaydiffers"] != 0:
                self.problems.append("peer %d: its replay of the confirmed controls %s"
                                     % (k, "was not run" if r["replaydiffers"] < 0 else
                                        "differs on %d frames" % r["replaydiffers"]))
            # Honest machines on a link that only delays and loses: nothing may be refused.
            refused = r["dropped"] + sum(r["packets"].values())
            if refused:
                self.problems.append("peer %d refused %d honest messages or packets (%s)"
                                     % (k, refused, r["packets"]))
            if r["rollbacks"] == 0:
                self.problems.append("peer %d never went back" % k)
            if r["desyncframe"] >= 0:
                self.problems.append("peer %d found a desync at frame %d" % (k, r["desyncframe"]))
            common = min(len(first), len(r["checksums"]))
            for f in range(common):
                if first[f] != r["checksums"][f]:
                    mine, hosts = r["controls"], self.reports[0]["controls"]
                    same = f < len(mine) and f < len(hosts) and mine[f] == hosts[f]
                    self.problems.append("peer %d differs from the host from frame %d (%s)"
                                         % (k, f, "same controls" if same else
                                            "other controls"))
                    break

    def common(self):
        return min((len(r["checksums"]) for r in self.reports), default=0)

    def row(self):
        rs = self.reports
        if len(rs) != self.machines:
            return [str(self.machines), self.profile.name()] + ["-"] * (len(HEADER) - 3) + \
                ["FAIL: " + "; ".join(self.problems)]
        rollbacks = sum(r["rollbacks"] for r in rs)
        resim = sum(r["resimulated"] for r in rs)
        persecond = sum(r["rollbacks"] / r["seconds"] for r in rs if r["seconds"] > 0) / len(rs)
        before = sum(sum(r["packetsbefore"].values()) for r in rs)
        dropped = sum(r["dropped"] + sum(r["packets"].values()) for r in rs)
        lost = " (%d before the start)" % before if before else ""
        if self.relaystats:
            sent = sum(l["to_host"]["forwarded"] + l["to_host"]["lost"] + l["to_joiner"]["forwarded"]
                       + l["to_joiner"]["lost"] for l in self.relaystats)
            gone = sum(l["to_host"]["lost"] + l["to_joiner"]["lost"] for l in self.relaystats)
            lost += " (relay lost %d of %d)" % (gone, sent)
        # Standing still: displayed frames whose advance was refused, on the machine that
        # stood still the most; the frames time sync gave up are the waits.
        still = max(100.0 * r["stalls"] / r["steps"] if r["steps"] else 0.0 for r in rs)
        drops = sorted({d for r in rs for d in r.get("drops", [])})
        # Each machine's sounds against those of the confirmed frames (late: first made too
        # late to be heard, of any frame; shifted: extra ones heard a few frames from a
        # missing one of theirs, the same sound moved). Then the worst machine per 1,000
        # frames: how far its count of sounds is from the confirmed count, and its sounds
        # matched by none of the other side (heard but never made, made but never heard).
        sounds = " ; ".join("%d/%d/%d (%d)/%d (%d)" % (x["played"], x["confirmed"], x["missing"],
                                                       x["late"], x["extra"], x["shifted"])
                            for x in (r["sounds"] for r in rs))
        def per1000(x, n):
            return 1000.0 * n / x["frames"] if x["frames"] else 0.0
        sounds += " ; worst per 1000 frames: count %.1f, unmatched %.1f" % (
            max(per1000(x, abs(x["played"] - x["confirmed"])) for x in (r["sounds"] for r in rs)),
            max(per1000(x, x["missing"] + x["extra"] - 2 * x["shifted"])
                for x in (r["sounds"] for r in rs)))
        shown = sum(len(r.get("waitsshown", [])) for r in rs)
        agree = "FAIL: " + "; ".join(self.problems) if self.problems else \
            "yes, %d frames x %d machines" % (self.common(), self.machines)
        return [str(self.machines), self.profile.name(), str(min(r["frames"] for r in rs)),
                "%.1f" % persecond, "%.2f" % (resim / rollbacks if rollbacks else 0),
                str(max(r["deepest"] for r in rs)),
                "%.3f (%.3f)" % (max(r["worstcpums"] for r in rs), max(r["p99cpums"] for r in rs)),
                "/".join(str(r["stalls"]) for r in rs), "%.2f" % still,
                str(sum(r["waits"] for r in rs)),
                ", ".join(str(d) for d in drops) if drops else "none", str(dropped) + lost,
                sounds, str(shown), agree]


HEADER = ["machines", "link (one way)", "frames", "rollbacks/s", "depth avg", "depth max",
          "worst frame cpu ms (p99)", "stalls per machine", "% standing still", "waits",
          "machines dropped", "packets dropped",
          "sounds played/confirmed/missing (late)/extra (shifted) per machine", "waits shown",
          "checksums agree"]


def table(rows):
    widths = [max(len(r[i]) for r in [HEADER] + rows) for i in range(len(HEADER))]
    line = lambda r: "| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |"
    return "\n".join([line(HEADER), "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
                     + [line(r) for r in rows])


MISBEHAVIOURS = ["ack", "hostack", "advantage", "sequence", "empty"]


def misbehaved(c):
    """A case whose last joiner broke its messages from a third of the way on: every other
    machine dropped it for that, with the reason on the host, went on to the frames asked,
    and all agree on every frame they have in common. None when so, else what went wrong."""
    bad = c.machines - 1  # the last one started; the host numbers them as they come
    rs = c.reports
    if len(rs) != c.machines:
        return "; ".join(c.problems) or "reports missing"
    trouble = []
    for k, r in enumerate(rs):
        if k == bad:
            continue
        if r.get("drops") != [rs[bad]["me"]]:
            trouble.append("peer %d saw drops %s (%s)" % (k, r.get("drops"), r["line"]))
        if r["frames"] < c.args.frames:
            trouble.append("peer %d confirmed %d frames of %d (%s: %s)"
                           % (k, r["frames"], c.args.frames, r["end"], r["line"]))
        if r["desyncframe"] >= 0:
            trouble.append("peer %d found a desync at frame %d" % (k, r["desyncframe"]))
    said = [l for l in rs[0].get("lines", []) if "sent no usable controls" in l]
    if not said:
        trouble.append("the host's lines do not say why: %s" % rs[0].get("lines"))
    if not any("not usable" in l for l in rs[bad].get("lines", [])):
        trouble.append("the broken machine was not told why: %s" % rs[bad].get("lines"))
    # The broken machine confirmed frames past its drop with its own controls, which the
    # others replaced: it agrees with them up to the drop.
    m = re.search(r"at frame (\d+)", said[0]) if said else None
    dropframe = int(m.group(1)) if m else 0
    first = rs[0]["checksums"]
    for k, r in enumerate(rs):
        common = min(len(first), len(r["checksums"]), dropframe if k == bad else len(first))
        if first[:common] != r["checksums"][:common]:
            trouble.append("peer %d differs from the host" % k)
    return "; ".join(trouble) or None


def outaged(c):
    """A case whose machine's link went dark: a short outage is waited out on every machine,
    which shows whom it waits for, and the match goes on in step with no drop; past the
    silence allowed the machine is dropped, with its connection lost on the others and the
    connection to the host lost on itself. Returns (None or what went wrong, a line per
    machine: what it showed)."""
    out, rs = c.outage, c.reports
    if len(rs) != c.machines:
        return "; ".join(c.problems) or "reports missing", []
    trouble, said = [], []
    # Reports are in the order the machines were started; the host numbers the joiners
    # as they come, so names go by each report's own peer index.
    me = [r["me"] for r in rs]
    dark = list(range(1, c.machines)) if out.peer == 0 else [out.peer]  # dropped past 10 s
    dropped = out.seconds > LOST_SECONDS
    for k, r in enumerate(rs):
        # The silent machine waits for the host (the host, silent, for the joiners); the
        # others wait for it, a joiner for the host when the host is the silent one.
        if k == out.peer:
            expect = [me[d] for d in dark] if k == 0 else [0]
        else:
            expect = [0] if out.peer == 0 else [me[out.peer]]
        waits = r.get("waitsshown", [])
        longest = max((ms for p, ms in waits if p in expect), default=0) / 1000.0
        said.append("machine %d: waited for %s up to %.1f s; %s" % (
            me[k] + 1, ", ".join(sorted({"machine %d" % (p + 1) for p, _ in waits})) or
            "nobody", longest, "; ".join(r.get("lines", [])) or "no line"))
        if longest < min(out.seconds, LOST_SECONDS) - 1.5:
            trouble.append("machine %d showed a wait for %s of %.1f s only"
                           % (me[k] + 1, " or ".join("machine %d" % (p + 1) for p in expect),
                              longest))
        if r["desyncframe"] >= 0:
            trouble.append("machine %d found a desync at frame %d" % (me[k] + 1, r["desyncframe"]))
    first = rs[0]["checksums"]
    for k, r in enumerate(rs):
        name = "machine %d" % (me[k] + 1)
        lines = r.get("lines", [])
        if dropped and k in dark:
            if "the connection to the host was lost" not in lines:
                trouble.append("%s does not say its connection to the host was lost: %s"
                               % (name, lines))
            continue
        if not dropped:
            if r.get("drops"):
                trouble.append("%s dropped %s (%s)" % (name, r["drops"], r["line"]))
            if r["replaydiffers"] != 0:
                trouble.append("%s: its replay differs (%d)" % (name, r["replaydiffers"]))
        for d in dark if dropped else []:
            if me[d] not in r.get("drops", []):
                trouble.append("%s did not drop machine %d" % (name, me[d] + 1))
            # Which machine was dropped is in its drops; the line gives the reason.
            if not any("'s connection was lost" in l for l in lines):
                trouble.append("%s does not say machine %d's connection was lost: %s"
                               % (name, me[d] + 1, lines))
        if r["frames"] < c.args.frames:
            trouble.append("%s confirmed %d frames of %d (%s: %s)"
                           % (name, r["frames"], c.args.frames, r["end"], r["line"]))
        common = min(len(first), len(r["checksums"]))
        if first[:common] != r["checksums"][:common]:
            trouble.append("%s differs from the host" % name)
    return "; ".join(trouble) or None, said


def flood(a):
    """Forged connection attempts from many sockets just before a real joiner comes: it
    must still be welcomed and play within its connect time. None when so."""
    d = pathlib.Path(a.out) / "flood"
    d.mkdir(parents=True, exist_ok=True)
    frames = str(min(a.frames, 300))
    host = subprocess.Popen([a.peer, "--host", "0", "--machines", "2", "--frames", frames,
                             "--linger", "0.5", "--json", str(d / "peer0.json")], cwd=a.data,
                            stdout=subprocess.PIPE, stderr=open(d / "peer0.err", "w"))
    joiner = None
    try:
        m, _ = readline(host, r"netpeer: hosting on port (\d+)", 20)
        if not m:
            return "the host did not start listening"
        sent = subprocess.run([sys.executable, str(HERE / "connectflood.py"), "--port",
                               m.group(1), "--sockets", "16", "--rounds", "2"],
                              capture_output=True, timeout=20, text=True)
        if sent.returncode != 0:
            return "the flood failed: %s" % sent.stderr.strip()
        begun = time.monotonic()
        joiner = subprocess.Popen([a.peer, "--join", "127.0.0.1:" + m.group(1), "--frames",
                                   frames, "--connect-seconds", "6", "--json",
                                   str(d / "peer1.json")], cwd=a.data, stdout=subprocess.PIPE,
                                  stderr=open(d / "peer1.err", "w"))
        try:
            joiner.wait(60)
            if joiner.returncode != 0:
                return "after %s, the joiner exited with %d" % (sent.stdout.strip(),
                                                                 joiner.returncode)
            host.wait(20)
        except subprocess.TimeoutExpired:
            return "the match after the flood did not end in time"
        if host.returncode != 0:
            return "after %s, the host exited with %d" % (sent.stdout.strip(), host.returncode)
        return None if time.monotonic() - begun < 40 else "the match took too long"
    finally:
        stop(host)
        if joiner:
            stop(joiner)


def nohost(a):
    """A joiner with nobody to join gives up with status 2 within its connect time; None
    when it does, else what went wrong."""
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))  # a port of ours that nobody answers on
    port = probe.getsockname()[1]
    begun = time.monotonic()
    try:
        p = subprocess.run([a.peer, "--join", "127.0.0.1:%d" % port, "--connect-seconds", "2"],
                           cwd=a.data, capture_output=True, timeout=20)
    except subprocess.TimeoutExpired:
        return "a joiner with no host was still waiting after 20 s"
    finally:
        probe.close()
    took = time.monotonic() - begun
    if p.returncode != 2 or took > 10:
        return "a joiner with no host exited with %d after %.1f s" % (p.returncode, took)
    return None


def arguments(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--peer", required=True, help="the bopfray_netpeer program")
    p.add_argument("--data", required=True, help="the game's data folder")
    p.add_argument("--machines", default="2,3,4", help="e.g. 2,3,4; none for no usual case")
    p.add_argument("--profiles", default="50:10:0.02,100:20:0.05")
    p.add_argument("--frames", type=int, default=10000)
    p.add_argument("--level", default="maps/arena.map")
    p.add_argument("--mode", type=int, default=4, help="0..4; 4, no limit, by default")
    p.add_argument("--delay", type=int, default=1, help="local input delay, frames")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--jobs", type=int, default=0, help="cases at once; 0 for all")
    p.add_argument("--out", help="where the reports go (default: a temporary folder)")
    p.add_argument("--table", help="also write the table to this file")
    p.add_argument("--selfcheck", action="store_true",
                   help="also run a case whose joiner moves a player alone; it must be caught")
    p.add_argument("--outage", help="PEER:START_FRAME:SECONDS[,...]: also run a case for each, "
                                    "whose machine PEER's link goes dark that long from that "
                                    "frame on (0: the host, every link)")
    p.add_argument("--outage-machines", type=int, default=2, help="machines of an outage case")
    p.add_argument("--hostile", action="store_true",
                   help="also run 3 machines whose last joiner breaks its messages in each of "
                        "%d ways, and a flood of forged connection attempts before a joiner;"
                        " the others must play on" % len(MISBEHAVIOURS))
    a = p.parse_args(argv)
    a.machines = [] if a.machines == "none" else [int(m) for m in a.machines.split(",")]
    a.profiles = [Profile(t) for t in a.profiles.split(",")]
    try:
        a.outage = [Outage(t) for t in a.outage.split(",")] if a.outage else []
    except argparse.ArgumentTypeError as e:
        p.error(str(e))
    if any(o.peer >= a.outage_machines for o in a.outage) or not 2 <= a.outage_machines <= 4:
        p.error("an outage of one of the 2..4 outage machines")
    if any(not 2 <= m <= 4 for m in a.machines) or a.frames < 1:
        p.error("machines 2..4, frames at least 1")
    a.peer = str(pathlib.Path(a.peer).resolve())
    return a


def main(argv=None):
    a = arguments(argv)
    scratch = not a.out
    if scratch:
        a.out = tempfile.mkdtemp(prefix="bopfray-testbed-")
    cases = [Case(a, m, prof, i) for i, (prof, m) in
             enumerate((prof, m) for prof in a.profiles for m in a.machines)]
    # The bed's check of itself: a joiner that moves a player of its own match from a
    # third of the way on must be found out of step.
    nudged = Case(a, 2, a.profiles[0], len(cases), nudge=max(1, a.frames // 3)) \
        if a.selfcheck else None
    broken = [Case(a, 3, a.profiles[0], len(cases) + 1 + i, misbehave=kind)
              for i, kind in enumerate(MISBEHAVIOURS)] if a.hostile else []
    dark = [Case(a, a.outage_machines, a.profiles[0], len(cases) + 1 + len(broken) + i,
                 outage=o) for i, o in enumerate(a.outage)]
    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(a.jobs or len(cases) + len(broken) + len(dark)
                                               + 3) as pool:
        lonely = pool.submit(nohost, a) if a.selfcheck else None
        flooded = pool.submit(flood, a) if a.hostile else None
        done = list(pool.map(Case.attempt, cases + ([nudged] if nudged else []) + broken + dark))
    if dark:
        del done[-len(dark):]
    if broken:
        del done[-len(broken):]
    if nudged:
        done.pop()
    rows = [c.row() for c in done]
    # The outage cases' rows, judged by their own rules: a drop past the silence allowed
    # is what they expect, and the machine dropped agrees up to its drop.
    verdicts = [outaged(c) for c in dark]
    for c, (trouble, _) in zip(dark, verdicts):
        c.problems = [trouble] if trouble else []
        row = c.row()
        o = c.outage
        row[1] += ", %s dark %g s at frame %d" % ("the host" if o.peer == 0 else
                                                 "joiner %d" % o.peer, o.seconds, o.frame)
        rows.append(row)
    text = "%s\n%d frames asked per case, input delay %d, level %s, mode %d; %.0f s\n" % (
        table(rows), a.frames, a.delay, a.level, a.mode, time.monotonic() - started)
    print(text, end="")
    if a.table:
        pathlib.Path(a.table).write_text(text)
    failed = [c for c in done if c.problems]
    for c in failed:
        print("case %d machines, %s: %s (reports in %s)" % (c.machines, c.profile.name(),
                                                             "; ".join(c.problems), c.dir))
    if nudged:
        caught = [p for p in nudged.problems if "differs" in p or "desync" in p]
        print("self-check, a joiner moving a player alone from frame %d: %s"
              % (nudged.nudge, "caught: " + "; ".join(caught) if caught else
                 "NOT CAUGHT (%s)" % ("; ".join(nudged.problems) or "every check passed")))
        if not caught:
            failed.append(nudged)
    for c in broken:
        trouble = misbehaved(c)
        print("hostile, a joiner sending broken messages (%s) from frame %d: %s"
              % (c.misbehave, max(1, a.frames // 3),
                 "dropped, the others played on" if not trouble else "FAIL: " + trouble))
        if trouble:
            failed.append(c)
    for c, (trouble, said) in zip(dark, verdicts):
        o = c.outage
        which = "the host's" if o.peer == 0 else "joiner %d's" % o.peer
        print("outage of %s link for %g s from frame %d, %d machines, %s: %s"
              % (which, o.seconds, o.frame, c.machines, c.profile.name(),
                 ("dropped as lost" if o.seconds > LOST_SECONDS else
                  "waited for, the match went on in step") if not trouble else "FAIL: " + trouble))
        for line in said:
            print("    " + line)
        if trouble:
            failed.append(c)
    if flooded:
        trouble = flooded.result()
        print("hostile, forged connection attempts before a joiner: %s"
              % (trouble or "the joiner got in and played"))
        if trouble:
            failed.append(trouble)
    if lonely:
        trouble = lonely.result()
        print("self-check, a joiner with no host: %s" % (trouble or "gave up with status 2"))
        if trouble:
            failed.append(trouble)
    if scratch and not failed:
        shutil.rmtree(a.out, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
