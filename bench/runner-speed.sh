#!/usr/bin/env bash
# Big texts through roomvale-cmd: write_db_file and read_db_file of one "ENC:" payload, beside the
# floor of writing and flushing the same bytes into the same folder directly, in the same run.
#
#   bash bench/runner-speed.sh [path/to/roomvale-cmd]
#
# Environment: BENCH_MB (payload size in megabytes, default 100), BENCH_REPEAT (runs, median
# reported, default 3). Asserts nothing; on a busy machine compare each time with its floor.
set -euo pipefail

runner="${1:-${ROOMVALE_CMD:-build/roomvale-cmd}}"
[[ -x "$runner" ]] || { echo "runner not found: $runner (build the roomvale-cmd target first)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/home"
cp "$runner" "$work/app/roomvale-cmd"

BENCH_MB="${BENCH_MB:-100}" BENCH_REPEAT="${BENCH_REPEAT:-3}" WORK="$work" python3 - <<'PY'
import base64, os, statistics, subprocess, time

work = os.environ["WORK"]
mb = int(os.environ["BENCH_MB"])
repeat = int(os.environ["BENCH_REPEAT"])
exe = os.path.join(work, "app", "roomvale-cmd")
data_dir = os.path.join(work, "app", "data")
env = {"HOME": os.path.join(work, "home")}

size = mb * 1000 * 1000
payload = b"ENC:" + base64.b64encode(os.urandom(size * 3 // 4))[: size - 4]
write_req = os.path.join(work, "write.jsonl")
with open(write_req, "wb") as f:
    f.write(b'{"cmd":"write_db_file","args":{"data":"' + payload + b'"}}\n')
read_req = os.path.join(work, "read.jsonl")
with open(read_req, "wb") as f:
    f.write(b'{"cmd":"read_db_file"}\n')
os.makedirs(data_dir, exist_ok=True)


def run(request_file, out_file):
    with open(request_file, "rb") as fin, open(out_file, "wb") as fout:
        start = time.perf_counter()
        subprocess.run([exe], stdin=fin, stdout=fout, env=env, check=True, cwd=work)
        return time.perf_counter() - start


def floor():
    path = os.path.join(data_dir, "floor.tmp")
    start = time.perf_counter()
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
    view = memoryview(payload)
    while view:
        view = view[os.write(fd, view):]
    os.fsync(fd)
    os.close(fd)
    elapsed = time.perf_counter() - start
    os.remove(path)
    return elapsed


floors, writes, reads = [], [], []
write_out = os.path.join(work, "write.out")
read_out = os.path.join(work, "read.out")
for _ in range(repeat):
    floors.append(floor())
    writes.append(run(write_req, write_out))
    reads.append(run(read_req, read_out))

with open(write_out, "rb") as f:
    assert f.read() == b'{"ok":null}\n', "write_db_file failed"
with open(read_out, "rb") as f:
    assert f.read() == b'{"ok":"' + payload + b'"}\n', "read_db_file did not return the payload"

fl, w, r = (statistics.median(x) for x in (floors, writes, reads))
print(f"payload: {len(payload) / 1e6:.0f} MB \"ENC:\" text, median of {repeat}")
print(f"floor (raw write + fsync): {fl:6.2f} s")
print(f"write_db_file via runner:  {w:6.2f} s  ({w / fl:.2f} x floor; target {1.5 * fl + 0.2:.2f} s)")
print(f"read_db_file via runner:   {r:6.2f} s")
PY
