"""Builds the Python package vornet through CMake, for pip: the compiled
module and the package's files from bindings/python, with the library linked
in. `pip install --no-build-isolation .` needs no package index (setuptools
and wheel from the system)."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(vornet VERSION ([0-9.]+)", text).group(1)


class CMakeBuild(build_ext):
    def build_extension(self, extension):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), "-DCMAKE_BUILD_TYPE=Release",
                        "-DVORNET_BUILD_PYTHON=ON", "-DVORNET_BUILD_TESTS=OFF",
                        "-DVORNET_BUILD_TOOLS=OFF", "-DVORNET_BUILD_BENCH=OFF",
                        f"-DPython3_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "vornet_python", "-j",
                        str(os.cpu_count() or 2)], check=True)
        built = build / "bindings" / "python" / "package" / "vornet"
        target = pathlib.Path(self.get_ext_fullpath(extension.name)).parent
        target.mkdir(parents=True, exist_ok=True)
        for path in built.iterdir():
            shutil.copy2(path, target / path.name)


setup(
    name="vornet",
    version=version(),
    description="Query results as XML documents",
    packages=["vornet"],
    package_dir={"vornet": "bindings/python/vornet"},
    package_data={"vornet": ["__init__.pyi", "py.typed"]},
    ext_modules=[Extension("vornet._vornet", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    python_requires=">=3.9",
    zip_safe=False,
)
