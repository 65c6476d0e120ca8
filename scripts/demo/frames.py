"""Makes a recording fit to be drawn: what the program writes a hundred and
forty times a second is gathered into frames of a fifteenth of a second,
every byte kept, and the recording ends where the shell is asked to exit.

usage: frames.py IN.cast OUT.cast
"""
import json
import sys

FRAME = 1 / 15

source, target = sys.argv[1], sys.argv[2]
with open(source) as recording:
    header = json.loads(recording.readline())
    events = [json.loads(line) for line in recording if line.strip()]

frames = []
end = events[-1][0] if events else 0
for at, kind, data in events:
    if kind != "o":
        continue
    if "exit" in data:
        end = at
        break
    slot = round(at / FRAME) * FRAME
    if frames and abs(frames[-1][0] - slot) < FRAME / 2:
        frames[-1][2] += data
    else:
        frames.append([slot, "o", data])

with open(target, "w") as out:
    out.write(json.dumps(header) + "\n")
    for frame in frames:
        out.write(json.dumps(frame) + "\n")
    # The last frame, the prompt back, stays until the shell was asked to exit.
    out.write(json.dumps([end, "o", "\u001b[?25h"]) + "\n")
