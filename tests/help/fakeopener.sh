#!/bin/sh
# Stands in for the desktop's opener: notes each address it is given, and
# apart from them any address that came with the help browser's socket
# named in the environment (the browser must keep it to itself).
printf '%s\n' "$1" >> "$KV_FAKE_OPENER_LOG"
if [ -n "${QMHELP_IPC_FD+set}" ]; then
  printf '%s\n' "$1" >> "$KV_FAKE_OPENER_LOG.ipc"
fi
