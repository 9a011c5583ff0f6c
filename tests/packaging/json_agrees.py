#!/usr/bin/env python3
"""idmint --json parses as JSON and agrees with the plain output; the
fallbacks that do not last give exit status 3 with a warning.

    json_agrees.py <idmint binary> <scratch folder>
"""
import json
import os
import re
import shutil
import subprocess
import sys

tool, scratch = sys.argv[1], sys.argv[2]


def run(data_dir, *args):
    env = dict(os.environ, IDMINT_DATA_DIR=data_dir)
    return subprocess.run([tool, *args], env=env, capture_output=True, text=True)


def fresh(name):
    path = os.path.join(scratch, name)
    shutil.rmtree(path, ignore_errors=True)
    if os.path.isfile(path):
        os.remove(path)
    os.makedirs(path)
    return path


failures = []


def check(what, condition):
    if not condition:
        failures.append(what)


data = fresh("kept")
first = run(data, "--json")
check("first run exits 0", first.returncode == 0)
check("first run stores its code", json.loads(first.stdout)["product_code_state"] == "generated_and_stored")

for release_args in (["--release=200"], ["--release", "200"]):
    plain = run(data, "--explain", *release_args)
    js = run(data, "--explain", "--json", *release_args)
    check("plain exit 0", plain.returncode == 0)
    check("json exit 0", js.returncode == 0)
    report = json.loads(js.stdout)
    fields = dict(re.findall(r"^([a-zA-Z ]+):\s+(.*)$", plain.stdout, re.M))
    check("peer_id agrees", fields.get("peer identifier") == report["peer_id"])
    check("identifier is the last line", plain.stdout.splitlines()[-1].endswith(report["peer_id"]))
    check("identity bytes agree", fields["identity bytes"].startswith(report["identity_bytes"] + ","))
    check("INI file agrees", fields["INI file"] == report["ini_file"])
    check("no doubled separator", "//" not in report["ini_file"])
    check("product code agrees", fields["product code"].startswith(report["product_code"] + ", read"))
    check("state is read", report["product_code_state"] == "read")
    check("release character", fields["release number"] == "200 -> release character " + report["release_character"])
    check("parts make the identifier",
          report["identity_bytes"] + report["product_code"] + report["release_character"] == report["peer_id"])
    check("release", report["release"] == 200)
    check("fallback", report["fallback"] is None)
    check("findings is a list", isinstance(report["findings"], list))
    check("each finding named, with a reason and a remedy",
          all(set(f) == {"name", "strict", "reason", "remedy"} for f in report["findings"]))
    weak_lines = re.findall(r"^(?:weak identity|note):\s+([a-z_]+): ", plain.stdout, re.M)
    check("a line each", weak_lines == [f["name"] for f in report["findings"]])
    listed = re.findall(r"^\s+\d+\. .*  ([0-9A-F]{12})  (.*)$", plain.stdout, re.M)
    check("adapters agree",
          [(a["address"], a["verdict"]) for a in report["adapters"]] == [tuple(x) for x in listed])

# Nothing can be stored: the Persist folder's place holds a file. (A data
# folder that is itself a file is no folder at all, and the shared fallback
# folder stands in for it.)
blocked = fresh("blocked")
open(os.path.join(blocked, "Persist"), "w").close()
for args in ([], ["--json"]):
    r = run(blocked, *args)
    check("default code: status 3 " + str(args), r.returncode == 3)
    check("default code: warning " + str(args), "warning: the default product code KLM" in r.stderr)
    check("default code: remedy " + str(args), "join it" in r.stderr)
js = json.loads(run(blocked, "--json").stdout)
check("default code: state", js["product_code_state"] == "default_not_stored")
check("default code: fallback", js["fallback"] == "default_code")

# A stored code of the wrong length gives the all-zero identifier.
bad = fresh("bad")
os.makedirs(os.path.join(bad, "Persist"))
with open(os.path.join(bad, "Persist", "pidstore9.ini"), "w") as f:
    f.write("[setupparams]\nproductid=AB12\n")
r = run(bad, "--json")
check("all zero: status 3", r.returncode == 3)
check("all zero: warning", "warning: the identifier is all zeros" in r.stderr)
check("all zero: fallback", json.loads(r.stdout)["fallback"] == "all_zero")

# One shape: the same members with and without --explain, and through the
# module; lists are lists, never null.
shapes = {}
for args in (["--json"], ["--json", "--explain"], ["--json", "--module"]):
    r = run(data, *args)
    check("shape: exit 0 " + str(args), r.returncode == 0)
    obj = json.loads(r.stdout)
    shapes[" ".join(args)] = list(obj)
    check("shape: adapters a list " + str(args), isinstance(obj["adapters"], list))
    check("shape: patterns a list " + str(args), isinstance(obj["address_patterns"], list))
    for a in obj["adapters"]:
        check("shape: adapter members", list(a) == ["ifname", "driver", "description", "address", "verdict"])
check("shape: one set of members", len({tuple(v) for v in shapes.values()}) == 1)

# --system: the JSON object agrees with the lines.
plain = run(data, "--system")
js = run(data, "--system", "--json")
check("system: exit 0", plain.returncode == 0 and js.returncode == 0)
system = json.loads(js.stdout)
lines = dict(re.findall(r"^([A-Za-z ]+):\s+(.*)$", plain.stdout, re.M))
check("system: network kind", lines["network kind"].startswith("%d (" % system["network_kind"]))
check("system: language", lines["language"] == system["language"])
check("system: screen", lines["screen"] == system["screen"])
check("system: module file", lines["file version"].endswith("(%s)" % system["module_file"]))
check("system: the runtime name", system["module_file"].endswith("/libidmint.so.9"))
check("system: lock is a truth value", isinstance(system["service_database_lock"], bool))

# Every member of both objects is in the manual page.
manual = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                           "idmint.1")).read()
report = json.loads(run(data, "--json", "--explain").stdout)
adapter_members = ["ifname", "driver", "description", "address", "verdict"]
for key in list(report) + adapter_members + list(system):
    check("manual page names " + key, "\\fB%s\\fR" % key in manual)

# Output that cannot be written is a failure, not an identifier.
if os.path.exists("/dev/full"):
    for args in ([], ["--json"], ["--system"], ["--system", "--json"], ["--help"]):
        with open("/dev/full", "w") as full:
            env = dict(os.environ, IDMINT_DATA_DIR=data)
            r = subprocess.run([tool, *args], env=env, stdout=full, stderr=subprocess.PIPE, text=True)
        check("full output: status 1 " + str(args), r.returncode == 1)
        check("full output: said " + str(args), "cannot write the output" in r.stderr)

# A relative data folder is ignored, and the tool says so (--system: it
# composes nothing, so the machine's own data folder is never touched).
r = run("relative/folder", "--system")
check("relative data folder: warned", "IDMINT_DATA_DIR=relative/folder is ignored" in r.stderr)

# Usage errors.
r = run(data, "--no-such-option")
check("usage: status 2", r.returncode == 2)
check("usage: hint", "Try 'idmint --help'" in r.stderr)
r = run(data, "--forget-code", "--json")
check("forget-code alone: status 2", r.returncode == 2)
r = run(data, "--module=" + os.path.join(scratch, "missing.so"))
check("module: status 1", r.returncode == 1)
check("module: dlerror text", "No such file or directory" in r.stderr)
check("version", re.match(r"idmint \d+\.\d+", run(data, "--version").stdout) is not None)

for f in failures:
    print("FAILED:", f)
print("json: %d failures" % len(failures))
sys.exit(1 if failures else 0)
