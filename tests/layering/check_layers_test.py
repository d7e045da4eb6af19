#!/usr/bin/env python3
"""check_layers.py over small trees of its own: an include of a higher folder of the same layer
fails naming both folders; includes down, sideways and into another layer's folders pass."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECKER = pathlib.Path(__file__).with_name("check_layers.py")

# (the including file, the included header, the folders the fault names; None: no fault)
CASES = [
    ("transfer/read/UA.cpp", "transfer/options/UB.h", ("transfer/read", "transfer/options")),
    ("transfer/base/UA.h", "transfer/session/UB.h", ("transfer/base", "transfer/session")),
    ("transfer/table/UA.cpp", "transfer/read/UB.h", ("transfer/table", "transfer/read")),
    ("transfer/session/UA.cpp", "transfer/base/UB.h", None),
    ("transfer/options/UA.cpp", "transfer/file/UB.h", None),
    ("transfer/write/UA.cpp", "transfer/write/UB.h", None),
    ("transfer/base/UA.cpp", "db/catalog/UB.h", None),
    ("db/catalog/UA.cpp", "db/factory/UB.h", ("db/catalog", "db/factory")),
    ("db/dialect/UA.cpp", "db/logon/UB.h", ("db/dialect", "db/logon")),
    ("db/UA.cpp", "db/dialect/UB.h", ("the top of db", "db/dialect")),
    ("db/factory/UA.cpp", "db/catalog/UB.h", None),
    ("db/catalog/UA.cpp", "db/UB.h", None),
]


def run_over(files: dict) -> subprocess.CompletedProcess:
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            path = pathlib.Path(root, "src", rel)
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text, encoding="utf-8")
        return subprocess.run([sys.executable, str(CHECKER), root], capture_output=True, text=True)


class FolderOrder(unittest.TestCase):
    def test_cases(self):
        for src, inc, names in CASES:
            with self.subTest(src=src, inc=inc):
                result = run_over({src: f'#include "{inc}"\n', inc: "#pragma once\n"})
                if names is None:
                    self.assertEqual(result.returncode, 0, result.stdout)
                    continue
                self.assertEqual(result.returncode, 1, result.stdout)
                fault = f"{src}: includes {inc} ({names[0]} must not include {names[1]}: "
                self.assertIn(fault, result.stdout)


if __name__ == "__main__":
    unittest.main()
