#!/usr/bin/env python3
"""Hands lesson links to the running app the way later starts do: one connection per link
to the app's single-instance socket, each carrying a 4-byte big-endian length and the
link as UTF-8. Prints how long the hand-over of all of them took. A link the app no
longer takes (it has quit) ends the sending quietly.
    send_links.py <pid of the app> <file of links, one a line>"""
import os
import socket
import struct
import sys
import time


def socket_path(pid):
    """The path of the listening socket among the process's open sockets."""
    inodes = set()
    for fd in os.listdir(f"/proc/{pid}/fd"):
        try:
            target = os.readlink(f"/proc/{pid}/fd/{fd}")
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[len("socket:["):-1])

    with open("/proc/net/unix") as table:
        next(table)
        for line in table:
            fields = line.split()
            if len(fields) >= 8 and fields[6] in inodes and fields[7].endswith(".sock"):
                return fields[7]
    return None


def main():
    pid, links_file = sys.argv[1], sys.argv[2]
    path = socket_path(pid)
    if path is None:
        print("the app listens on no socket")
        return 1

    with open(links_file, encoding="utf-8") as lines:
        links = [line.rstrip("\n") for line in lines if line.strip()]

    started = time.monotonic()
    sent = 0
    for link in links:
        data = link.encode("utf-8")
        try:
            with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
                connection.connect(path)
                connection.sendall(struct.pack(">I", len(data)) + data)
        except OSError:
            break
        sent += 1

    print(f"handed over {sent} of {len(links)} links in {time.monotonic() - started:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
