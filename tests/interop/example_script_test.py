#!/usr/bin/env python3
"""The set-up command as a user who is not root: scripts/example.sh runs the
example and says how to put the program on PATH, where it used to stop at
the install into /usr/local; and scripts/install-deps.sh names the packages
that are missing instead of calling apt-get.

The scripts run in a copy of the checkout that the user owns. Its build step
copies the build's vorlan2 into place (building again would take minutes and
shows nothing about the script), and a cmake on PATH records every call, so
that an attempt to install shows. Run as root, the test takes the identity of
"nobody" (runuser); when that cannot be done it is skipped (exit status 77).

usage: example_script_test.py SOURCE_DIR VORLAN2
"""
import os
import pwd
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SKIPPED = 77
EXAMPLE_FILES = ("example.haps", "example.legend", "example.map", "example.tags")
STUB_BUILD = """#!/usr/bin/env bash
# Stands for the build: puts the built program where the build would.
mkdir -p "$1"
cp "$(dirname "$0")/../prebuilt/vorlan2" "$1/vorlan2"
"""
STUB_CMAKE = """#!/usr/bin/env bash
echo "$@" >> "$(dirname "$0")/../cmake-calls"
exit 1
"""


def write_executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


def user_switch():
    """The words that run a command as a user who is not root, or the reason
    there are none."""
    if os.geteuid() != 0:
        return [], None
    try:
        pwd.getpwnam("nobody")
    except KeyError:
        return None, "no user 'nobody' to run the set-up command as"
    if shutil.which("runuser") is None:
        return None, "runuser is not installed"
    return ["runuser", "-u", "nobody", "--"], None


class ExampleScriptNotRoot(unittest.TestCase):
    def setUp(self):
        scratch = tempfile.TemporaryDirectory(prefix="vorlan2-example-script-")
        self.addCleanup(scratch.cleanup)
        os.chmod(scratch.name, 0o755)
        self.root = os.path.join(scratch.name, "checkout")
        for folder in ("scripts", "examples", "prebuilt", "stubs"):
            os.makedirs(os.path.join(self.root, folder))
        for name in ("example.sh", "install-deps.sh"):
            shutil.copy(os.path.join(SOURCE, "scripts", name), os.path.join(self.root, "scripts"))
        for name in EXAMPLE_FILES:
            shutil.copy(os.path.join(SOURCE, "examples", name), os.path.join(self.root, "examples"))
        shutil.copy(VORLAN2, os.path.join(self.root, "prebuilt", "vorlan2"))
        write_executable(os.path.join(self.root, "scripts", "build.sh"), STUB_BUILD)
        write_executable(os.path.join(self.root, "stubs", "cmake"), STUB_CMAKE)
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            for directory, folders, files in os.walk(self.root):
                for name in [directory] + [os.path.join(directory, f) for f in folders + files]:
                    os.chown(name, nobody.pw_uid, nobody.pw_gid)
        self.environment = {"PATH": os.pathsep.join([os.path.join(self.root, "stubs"), "/usr/bin", "/bin"]),
                            "HOME": self.root}
        self.environment.update({k: v for k, v in os.environ.items()
                                 if k.split("_")[0] in ("ASAN", "UBSAN", "LSAN")})

    def run_as_user(self, *command):
        return subprocess.run(SWITCH + ["env", "-i"] + [f"{k}={v}" for k, v in self.environment.items()]
                              + list(command), cwd=self.root, stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)

    def test_example_runs_and_says_how_to_put_vorlan2_on_path(self):
        # install-deps.sh as the script calls it: without extra packages, all
        # present wherever this test was built.
        write_executable(os.path.join(self.root, "scripts", "install-deps.sh"), "#!/usr/bin/env bash\n")
        result = self.run_as_user("bash", "scripts/example.sh")
        self.assertEqual(0, result.returncode, result.stdout)
        self.assertFalse(os.path.exists(os.path.join(self.root, "cmake-calls")),
                         "cmake was called: an install was tried")
        output = os.path.join(self.root, "build", "example-output")
        self.assertIn(f"output files are in {output}", result.stdout)
        with open(os.path.join(output, "example.summary")) as f:
            summary = f.read()
        self.assertIn("The pvalue for the full disease model is", summary)
        for name in ("controls.tags.gen", "cases.tags.gen", "controls.sample", "cases.sample"):
            self.assertTrue(os.path.exists(os.path.join(output, "example." + name)), name)
        self.assertIn(f"  cmake --install {self.root}/build --prefix ~/.local\n"
                      "  export PATH=~/.local/bin:$PATH\n", result.stdout)

    def test_missing_packages_are_named_without_apt_get(self):
        missing = "vorlan2-no-such-package"
        result = self.run_as_user("bash", "scripts/install-deps.sh", missing)
        self.assertEqual(1, result.returncode, result.stdout)
        self.assertRegex(result.stdout, f"missing packages: (.* )?{missing}\n")
        self.assertIn(f"install them as root (apt-get install {missing}), then run this again",
                      result.stdout)
        self.assertNotIn("installing:", result.stdout)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    SOURCE, VORLAN2 = (os.path.abspath(a) for a in sys.argv[1:])
    SWITCH, reason = user_switch()
    if SWITCH is None:
        print("SKIPPED: " + reason)
        sys.exit(SKIPPED)
    result = unittest.TextTestRunner(verbosity=2).run(
        unittest.TestLoader().loadTestsFromTestCase(ExampleScriptNotRoot))
    sys.exit(0 if result.wasSuccessful() else 1)
