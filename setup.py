"""Builds the Python module ostrel: its compiled core with CMake, and the bundled nuclear data
into the package, so an installed module works without any environment variable."""
import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext
from setuptools.command.build_py import build_py

ROOT = Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(ostrel VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures the project with only the Python module wanted and builds that target."""

    def build_extension(self, ext):
        build_dir = Path(self.build_temp).resolve() / "cmake"
        jobs = str(min(4, os.cpu_count() or 1))
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir),
                        # A user's newer compiler may warn where this one does not: an
                        # install does not fail on a warning.
                        "-DCMAKE_BUILD_TYPE=Release", "-DOSTREL_BUILD_TESTS=OFF",
                        "-DOSTREL_WERROR=OFF", "-DOSTREL_BUILD_PYTHON=ON",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "_ostrel",
                        "--parallel", jobs], check=True)
        built = build_dir / "python" / self.get_ext_filename(ext.name)
        target = Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


class BuildWithData(build_py):
    """The package's Python files and the bundled data directory as ostrel/data."""

    def run(self):
        super().run()
        data = Path(self.build_lib) / "ostrel" / "data"
        if data.exists():
            shutil.rmtree(data)
        shutil.copytree(ROOT / "data", data)


setup(
    version=project_version(),
    packages=["ostrel"],
    package_dir={"ostrel": "python/ostrel"},
    ext_modules=[CMakeExtension("ostrel._ostrel")],
    cmdclass={"build_ext": CMakeBuild, "build_py": BuildWithData},
    zip_safe=False,
)
