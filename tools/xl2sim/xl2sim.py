#!/usr/bin/env python3
"""A small XL2 sound level meter on a pseudo-terminal, for trying the instrument dialog.

    python3 tools/xl2sim/xl2sim.py [--link PATH] [--sensitivity 42.9] [--baud 9600] [-v]

Prints the terminal's path and answers the dialog's commands as the meter does (one reply
line, ended by CR LF, per query; nothing for settings). The dialog lists the serial devices
once, when the program starts, and only "/dev/cu.*", "/dev/tty.*" (on Linux also
"/dev/ttyACM*", "/dev/ttyUSB*"): so start this first. It links the terminal as
/dev/tty.xl2sim when it may write to /dev (or where --link says); the link goes when it ends.
With --baud the replies go out no faster than a real line carries them (10 bits a byte), so a
poll reply spreads over several of the dialog's reads as it does with the meter.
"""
import argparse
import math
import os
import random
import select
import signal
import sys
import time
import tty


class Meter:
    def __init__(self, sensitivity, k1, k2):
        self.sensitivity, self.k1, self.k2 = sensitivity, k1, k2
        self.range = "HIGH"
        self.reset()

    def reset(self):
        self.elapsed, self.started = 0.0, None
        self.peak_max = {"A": 0.0, "C": 0.0}
        self.leq = {"A": 60.0, "C": 66.0}

    def seconds(self):
        return self.elapsed + (time.monotonic() - self.started if self.started else 0.0)

    def level(self, weighting, kind):
        t = time.monotonic()
        fast = 65 + 6 * math.sin(t / 7) + random.uniform(-1.5, 1.5)
        if weighting == "C":
            fast += 6
        if kind == "F":
            return fast
        if kind == "S":
            return fast - 0.8
        if kind == "PK":
            peak = fast + 14 + random.uniform(0, 4)
            self.peak_max[weighting] = max(self.peak_max[weighting], peak)
            return peak
        if kind == "PKMAX":
            return self.peak_max[weighting]
        self.leq[weighting] += (fast - self.leq[weighting]) * 0.05  # EQ and DT EQ
        return self.leq[weighting]

    def answer(self, command):
        """The reply line to one command, or None for a setting."""
        c = command.strip().upper()
        if c == "*IDN?":
            return "XL2 simulator, 0001, 1.00"
        if c == "*RST":
            self.reset()
        elif c == "INIT START" and self.started is None:
            self.started = time.monotonic()
        elif c == "INIT STOP" and self.started is not None:
            self.elapsed, self.started = self.seconds(), None
        elif c.startswith("INPUT:RANGE ") and not c.endswith("?"):
            self.range = c.split()[-1]
        elif c == "CALIB:MIC:SENS:VALU?":
            return "%.1fe-3 V/Pa" % self.sensitivity
        elif c == "INPUT:RANGE?":
            return self.range
        elif c in ("MEASUR:SLM:123?K1", "MEASUR:SLM:123?K2"):
            return "%.1f dB" % (self.k1 if c.endswith("1") else self.k2)
        elif c.startswith("MEASUR:SLM:123") and "?L" in c:
            name = c.split("?L", 1)[1]  # "AF", "CPKMAX", "AEQ", ...
            return "%.1f dB" % self.level(name[0], name[1:].replace("EQ", "") or "EQ")
        elif c == "MEASUR:SLM:RTA?LIVE":
            base = self.level("A", "F")
            bands = ["%.1f" % (base - 8 + 3 * math.sin(i) + random.uniform(-1, 1)) for i in range(9)]
            return "RTA, LIVE, dB, " + ", ".join(bands)
        elif c == "MEASURE:TIMER?":
            return "%.3f sec, %s" % (self.seconds(), "RUNNING" if self.started else "STOPPED")
        return None


def main():
    p = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("--link", help="also reach the terminal under this path (default /dev/tty.xl2sim)")
    p.add_argument("--sensitivity", type=float, default=42.9, help="microphone sensitivity in mV/Pa")
    p.add_argument("--k1", type=float, default=0.0)
    p.add_argument("--k2", type=float, default=0.0)
    p.add_argument("--baud", type=int, default=0, help="pace the replies like a serial line (0: no pacing)")
    p.add_argument("-v", "--verbose", action="store_true", help="print every command and reply")
    args = p.parse_args()

    master, slave = os.openpty()
    tty.setraw(slave)  # kept open: the meter stays there while the dialog disconnects
    path = os.ttyname(slave)
    link = args.link or "/dev/tty.xl2sim"
    try:
        if os.path.islink(link):
            os.remove(link)
        os.symlink(path, link)
    except OSError as e:
        if args.link:
            sys.exit("cannot link %s: %s" % (link, e))
        link = None
    print(path + (" (linked as %s)" % link if link else
                  " (not listed by the dialog: link it as /dev/tty.something, e.g. with --link)"), flush=True)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))

    meter, pending, out = Meter(args.sensitivity, args.k1, args.k2), b"", b""
    rate, since = args.baud / 10.0, time.monotonic()  # bytes a second; when the line went busy
    try:
        while True:
            if select.select([master], [], [], 0.005 if out else 1.0)[0]:
                try:
                    pending += os.read(master, 4096)
                except OSError:  # nobody on the other side yet
                    time.sleep(0.1)
                    continue
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                command = line.rstrip(b"\r").decode("latin-1")
                reply = meter.answer(command)
                if args.verbose:
                    print("%-26s -> %s" % (command, reply if reply is not None else ""), flush=True)
                if reply is not None:
                    if not out:
                        since = time.monotonic()
                    out += (reply + "\r\n").encode("latin-1")
            if out:
                n = int((time.monotonic() - since) * rate) if rate else len(out)
                if n > 0:
                    n = os.write(master, out[:n])
                    out = out[n:]
                    since += n / rate if rate else 0.0
    except KeyboardInterrupt:
        pass
    finally:
        if link and os.path.islink(link):
            os.remove(link)


if __name__ == "__main__":
    main()
