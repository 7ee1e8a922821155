"""Model asset packages from Python: create, open, validate, summarise,
update metadata and remove derived artifacts."""

import json
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

import _tarsel_runtime
import _tarsel_test_hooks as hooks

Asset = _tarsel_runtime._AIModelAsset
Metadata = _tarsel_runtime.AIModelAssetMetadata


class BadPath:
    def __str__(self):
        raise ValueError("no text")


class AssetTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.root = self.directory.name
        self.addCleanup(self.directory.cleanup)

    def package(self, name="m.aimodel", author=None):
        metadata = Metadata()
        if author is not None:
            metadata.author = author
        return Asset._create(os.path.join(self.root, name), metadata)

    def read_metadata_file(self, path):
        with open(os.path.join(path, "metadata.json"), encoding="utf-8") as file:
            return json.load(file)

    def test_create_and_open(self):
        path = os.path.join(self.root, "m.aimodel")
        created = Asset._create(pathlib.Path(path), metadata=Metadata())
        self.assertIs(type(created), Asset)
        self.assertEqual(str(created), f"AIModelAsset(path: {path})")
        self.assertTrue(os.path.isfile(os.path.join(path, "metadata.json")))
        opened = Asset(path)
        self.assertEqual(str(opened), f"AIModelAsset(path: {path})")
        self.assertEqual(str(opened.metadata), "AIModelAssetMetadata()")
        self.assertEqual(opened.path, pathlib.Path(path))
        self.assertEqual(opened._program_bytecode_path, pathlib.Path(path) / "main.mlirb")
        self.assertEqual(opened._program_hash_path, pathlib.Path(path) / "main.hash")

    def test_metadata_is_a_copy(self):
        asset = self.package(author="A")
        copy = asset.metadata
        copy.author = "B"
        self.assertEqual(asset.metadata.author, "A")
        self.assertIsNot(asset.metadata, asset.metadata)

    def test_create_errors(self):
        with self.assertRaisesRegex(TypeError, "AIModelAssetMetadata"):
            Asset._create(os.path.join(self.root, "m.aimodel"), object())
        with self.assertRaises(TypeError):
            Asset._create(os.path.join(self.root, "m.aimodel"))
        blocker = os.path.join(self.root, "file")
        open(blocker, "w").close()
        with self.assertRaises(RuntimeError):
            Asset._create(os.path.join(blocker, "m.aimodel"), Metadata())

    def test_failing_str_of_a_path_raises_and_writes_nothing(self):
        before = os.listdir(os.getcwd())
        for call in [lambda: Asset._create(BadPath(), Metadata()), lambda: Asset(BadPath()),
                     lambda: Asset.is_valid(BadPath())]:
            with self.assertRaisesRegex(ValueError, "^no text$"):
                call()
        self.assertEqual(os.listdir(os.getcwd()), before)

    def test_unwritable_creation_date_fails_on_create(self):
        metadata = Metadata()
        metadata.creation_date = float("nan")
        with self.assertRaises(RuntimeError):
            Asset._create(os.path.join(self.root, "m.aimodel"), metadata)

    def test_is_valid(self):
        plain = os.path.join(self.root, "plain")
        os.mkdir(plain)
        self.assertFalse(Asset.is_valid(plain))
        self.assertFalse(Asset.is_valid(os.path.join(self.root, "missing.aimodel")))
        self.assertIs(Asset.is_valid(path=plain), False)
        with self.assertRaises(TypeError):
            Asset.is_valid()

    def test_open_unreadable_metadata_raises_runtime_error(self):
        path = os.path.join(self.root, "broken.aimodel")
        os.mkdir(path)
        with open(os.path.join(path, "metadata.json"), "w") as file:
            file.write("{not json")
        with self.assertRaises(RuntimeError):
            Asset(path)

    def test_dialect_version_for_os(self):
        self.assertEqual(Asset._dialect_version_for_os("v27"), 20260409)
        self.assertEqual(Asset._dialect_version_for_os(os="v27"), 20260409)
        for name in ["", "v26", "V27", "v27 "]:
            with self.subTest(name=name):
                with self.assertRaises(RuntimeError) as caught:
                    Asset._dialect_version_for_os(name)
                self.assertEqual(str(caught.exception), "Unrecognized OS version " + name)
        with self.assertRaises(TypeError):
            Asset._dialect_version_for_os(27)

    def test_summary_arguments_and_package_without_program(self):
        asset = self.package()
        with self.assertRaises(TypeError) as caught:
            asset.summary()
        self.assertEqual(str(caught.exception),
                         "summary() can't convert argument 'include_statistics' (position 0) to Bool")
        with self.assertRaises(TypeError):
            asset.summary(1)
        self.assertIsNone(asset.summary(True))
        self.assertIsNone(asset.summary(include_statistics=False))

    def test_remove_derived_artifacts_ignores_arguments(self):
        asset = self.package()
        artifact = os.path.join(self.root, "m.aimodel", "main-cpu.zulk")
        delegates = os.path.join(self.root, "m.aimodel", "main-cpu-delegates")
        with open(artifact, "wb") as file:
            file.write(b"x")
        os.mkdir(delegates)
        self.assertIsNone(asset.remove_derived_artifacts(1, "two", three=3))
        self.assertFalse(os.path.exists(artifact))
        self.assertFalse(os.path.exists(delegates))
        self.assertTrue(os.path.exists(os.path.join(self.root, "m.aimodel", "metadata.json")))

    def test_update_metadata(self):
        asset = self.package()
        path = os.path.join(self.root, "m.aimodel")

        def change(metadata):
            self.assertIs(type(metadata), Metadata)
            metadata.author = "Someone"
            metadata.set_custom("k", [1, {"a": True}])
            return "ignored"

        self.assertIsNone(asset.update_metadata(change))
        self.assertEqual(asset.metadata.author, "Someone")
        written = self.read_metadata_file(path)
        self.assertIn("Someone", json.dumps(written))
        reopened = Asset(path)
        self.assertEqual(reopened.metadata.author, "Someone")
        self.assertEqual(reopened.metadata.creator_defined_metadata, {"k": [1, {"a": True}]})

    def test_update_metadata_failures_change_nothing(self):
        asset = self.package(author="A")
        path = os.path.join(self.root, "m.aimodel")
        before = self.read_metadata_file(path)

        def fail(metadata):
            metadata.author = "B"
            raise ValueError("x")

        def unwritable(metadata):
            metadata.author = "B"
            metadata.creation_date = float("inf")

        with self.assertRaises(ValueError) as caught:
            asset.update_metadata(fail)
        self.assertEqual(str(caught.exception), "x")
        with self.assertRaises(TypeError):
            asset.update_metadata(None)
        with self.assertRaises(TypeError):
            asset.update_metadata()
        with self.assertRaises(RuntimeError):
            asset.update_metadata(unwritable)
        self.assertEqual(self.read_metadata_file(path), before)
        self.assertEqual(asset.metadata.author, "A")

    def test_uninitialized_object_raises(self):
        empty = Asset.__new__(Asset)
        for use in [lambda: empty.metadata, lambda: empty.path, lambda: empty.summary(True),
                    lambda: empty.remove_derived_artifacts(), lambda: empty.update_metadata(print)]:
            with self.assertRaisesRegex(TypeError, "_AIModelAsset object is not initialized"):
                use()

    def test_path_is_plain_text_when_path_cannot_be_called(self):
        asset = self.package()
        original = pathlib.Path

        def refuse(text):
            raise OSError("no paths here")

        pathlib.Path = refuse
        try:
            path = asset.path
        finally:
            pathlib.Path = original
        self.assertEqual(path, os.path.join(self.root, "m.aimodel"))
        self.assertIs(type(path), str)

    def test_path_without_pathlib_imported_beforehand(self):
        code = (
            "import sys, _tarsel_runtime as m\n"
            "assert 'pathlib' not in sys.modules\n"
            f"a = m._AIModelAsset._create({os.path.join(self.root, 'p.aimodel')!r}, m.AIModelAssetMetadata())\n"
            "print(type(a.path).__module__, a.path.name)\n"
        )
        result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.split(), ["pathlib", "p.aimodel"])


PROGRAM = {
    "functions": [{"name": "main", "inputs": [["x", "tensor<2xf32>"]], "outputs": [["y", "tensor<2xf32>"]]}],
    "storage": [["f32", 2]],
    "compute": ["f32"],
    "operations": [["tarsel.add", 1]],
}


class SummaryOfPackageTest(unittest.TestCase):
    """Summaries through a stand-in for the compiler's program-metadata reader."""

    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)
        self.path = os.path.join(self.directory.name, "m.aimodel")
        self.asset = Asset._create(self.path, Metadata())
        with open(os.path.join(self.path, "main.mlirb"), "wb") as file:
            file.write(b"program")
        self.addCleanup(hooks.install_program_metadata_reader, "")

    def test_summary_with_and_without_statistics(self):
        hooks.install_program_metadata_reader(json.dumps(PROGRAM))
        full = self.asset.summary(True)
        self.assertIs(type(full), _tarsel_runtime.AIModelAssetSummary)
        self.assertEqual(full._compatibility_version, "27.0")
        self.assertEqual(full.function_names, ["main"])
        self.assertEqual(full.function_inputs("main"), [("x", "tensor<2xf32>")])
        self.assertEqual(full.function_outputs("main"), [("y", "tensor<2xf32>")])
        with self.assertRaises(KeyError) as caught:
            full.function_inputs("y")
        self.assertEqual(caught.exception.args, ("No function named 'y'",))
        self.assertEqual(full.storage_types, [("f32", 2)])
        self.assertEqual(str(full), "\n".join([
            "AIModelAssetSummary:", "  _compatibility_version: 27.0", '  functions: ["main"]',
            '  storage_types: ["(f32, 2)"]', '  compute_types: ["f32"]',
            '  operation_distribution: ["(tarsel.add, 1)"]']))
        brief = self.asset.summary(False)
        self.assertEqual((brief.storage_types, brief.compute_types, brief.operation_distribution), ([], [], []))
        self.assertEqual(str(brief), 'AIModelAssetSummary:\n  _compatibility_version: 27.0\n  functions: ["main"]')

    def test_unknown_dialect_version_has_no_compatibility_version(self):
        hooks.install_program_metadata_reader(json.dumps(PROGRAM), dialect_version=1)
        self.assertIsNone(self.asset.summary(False)._compatibility_version)

    def test_unreadable_program_raises_runtime_error(self):
        hooks.install_program_metadata_reader(None)
        with self.assertRaises(RuntimeError):
            self.asset.summary(True)


if __name__ == "__main__":
    unittest.main()
