"""Import of _tarsel_runtime, its types, module state and the name mapping."""

import subprocess
import sys
import unittest

import _tarsel_runtime
import _tarsel_test_hooks as hooks

# The module's thirteen types, in the order it adds them.
TYPE_NAMES = [
    "_AIModelAsset",
    "AIModelAssetMetadata",
    "AIModelAssetSummary",
    "_AIModel",
    "_InferenceFunction",
    "_NDArray",
    "InferenceFunctionDescriptor",
    "ImageDescriptor",
    "NDArrayDescriptor",
    "CompileIdentifiers",
    "IntermediateLogger",
    "LogEvent",
    "Profiler",
]


class ModuleTest(unittest.TestCase):
    def test_types_in_order_and_nothing_else(self):
        # A fresh interpreter: other tests add the DLPack type on export.
        output = run_python(
            "import _tarsel_runtime as m\n"
            "print([n for n, v in vars(m).items() if isinstance(v, type)])\n"
            "print([n for n, v in vars(m).items() if callable(v) and not isinstance(v, type)])\n"
            "print(m.__doc__)\n"
        )
        self.assertEqual(output.splitlines(), [repr(TYPE_NAMES), "[]", "None"])

    def test_type_names(self):
        for name in TYPE_NAMES:
            with self.subTest(name=name):
                cls = getattr(_tarsel_runtime, name)
                self.assertEqual(cls.__module__, "_tarsel_runtime")
                self.assertEqual(cls.__name__, name)
                self.assertEqual(cls.__qualname__, name)

    def test_read_only_types_cannot_be_instantiated(self):
        for name in ["InferenceFunctionDescriptor", "ImageDescriptor", "NDArrayDescriptor", "LogEvent"]:
            cls = getattr(_tarsel_runtime, name)
            with self.subTest(name=name):
                with self.assertRaisesRegex(TypeError, f"cannot create '_tarsel_runtime.{name}' instances"):
                    cls()
                with self.assertRaises(TypeError):
                    object.__new__(cls)

    def test_empty_objects_raise_on_use(self):
        empty_array = _tarsel_runtime._NDArray.__new__(_tarsel_runtime._NDArray)
        for use in [
            lambda: empty_array.dtype,
            lambda: empty_array.shape,
            lambda: empty_array.strides,
            lambda: empty_array.to_dlpack(),
            lambda: memoryview(empty_array),
        ]:
            with self.assertRaisesRegex(TypeError, "^_NDArray object is not initialized$"):
                use()
        # No box: str() gets None from the slot and refuses it.
        with self.assertRaisesRegex(TypeError, "__str__ returned non-string"):
            str(empty_array)

        empty_ids = _tarsel_runtime.CompileIdentifiers.__new__(_tarsel_runtime.CompileIdentifiers)
        for use in [lambda: empty_ids.id, lambda: empty_ids.delegate_id]:
            with self.assertRaisesRegex(TypeError, "^CompileIdentifiers object is not initialized$"):
                use()

        tensor_type = type(hooks_tensor())
        empty_tensor = tensor_type()
        with self.assertRaisesRegex(TypeError, "^_DLTensor object is not initialized$"):
            empty_tensor.__dlpack__()
        # A failed DLPack read falls through to the NumPy path, and the
        # empty object has no text form.
        with self.assertRaisesRegex(TypeError, "^Unable to create NDArray from \\.$"):
            _tarsel_runtime._NDArray(empty_tensor, "bytes")

    def test_generic_attribute_lookup(self):
        ids = _tarsel_runtime.CompileIdentifiers(1)
        with self.assertRaises(AttributeError):
            ids.missing
        self.assertEqual(ids.id, 1)

    def test_module_uses_its_own_types_not_its_namespace(self):
        descriptor = hooks.ndarray_descriptor("float32", [2])
        saved = {name: getattr(_tarsel_runtime, name) for name in ["_NDArray", "NDArrayDescriptor"]}
        try:
            _tarsel_runtime._NDArray = float
            del _tarsel_runtime.NDArrayDescriptor
            array = saved["_NDArray"].from_descriptor(descriptor)
            self.assertIs(type(array), saved["_NDArray"])
            self.assertIs(type(hooks.ndarray_descriptor("int8", [1])), saved["NDArrayDescriptor"])
            self.assertEqual(str(array), "[2], float32")
        finally:
            for name, value in saved.items():
                setattr(_tarsel_runtime, name, value)

    def test_dltensor_type_joins_on_first_export(self):
        tensor = hooks_tensor()
        cls = type(tensor)
        self.assertEqual(cls.__name__, "_DLTensor")
        self.assertEqual(cls.__module__, "_tarsel_runtime")
        self.assertIs(_tarsel_runtime._DLTensor, cls)
        # Later exports reuse the type, even when the namespace changes.
        del _tarsel_runtime._DLTensor
        try:
            self.assertIs(type(hooks_tensor()), cls)
        finally:
            _tarsel_runtime._DLTensor = cls

    def test_name_mapping_and_lookup(self):
        self.assertIs(hooks.find_module("_tarsel_runtime"), _tarsel_runtime)
        self.assertIsNone(hooks.find_module("no_such_module_here"))

    def test_import_under_a_qualified_name(self):
        output = run_python(
            "import importlib.util, sys\n"
            "import _tarsel_test_hooks as hooks\n"
            "path = importlib.util.find_spec('_tarsel_runtime').origin\n"
            "spec = importlib.util.spec_from_file_location('pkg._tarsel_runtime', path)\n"
            "module = importlib.util.module_from_spec(spec)\n"
            "sys.modules['pkg._tarsel_runtime'] = module\n"
            "spec.loader.exec_module(module)\n"
            "print(hooks.name_mapping())\n"
            "print(hooks.find_module('_tarsel_runtime') is module)\n"
            "print(type(hooks.ndarray_descriptor('int8', [1])) is module.NDArrayDescriptor)\n"
            "print(module.NDArrayDescriptor.__module__)\n"
        )
        self.assertEqual(
            output.splitlines(),
            ["{'_tarsel_runtime': 'pkg._tarsel_runtime'}", "True", "True", "_tarsel_runtime"],
        )

    def test_a_freed_module_leaves_the_mapping(self):
        output = run_python(
            "import gc, sys\n"
            "import _tarsel_test_hooks as hooks\n"
            "import _tarsel_runtime\n"
            "print(hooks.name_mapping())\n"
            "del sys.modules['_tarsel_runtime'], _tarsel_runtime\n"
            "gc.collect()\n"
            "print(hooks.name_mapping())\n"
            "import _tarsel_runtime\n"
            "print(_tarsel_runtime.CompileIdentifiers(3))\n"
        )
        self.assertEqual(
            output.splitlines(),
            ["{'_tarsel_runtime': '_tarsel_runtime'}", "{}", "CompileIdentifiers(id=3, delegate_id=nil)"],
        )

    def test_missing_module_fails_the_call(self):
        saved = sys.modules.pop("_tarsel_runtime")
        mapping_target = hooks.name_mapping().get("_tarsel_runtime")
        try:
            if mapping_target and mapping_target in sys.modules:
                self.skipTest("module still reachable through the mapping")
            with self.assertRaisesRegex(RuntimeError, "^Module '_tarsel_runtime' not found$"):
                hooks.ndarray_descriptor("int8", [1])
        finally:
            sys.modules["_tarsel_runtime"] = saved


def run_python(code):
    result = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise AssertionError(f"subprocess failed ({result.returncode}):\n{result.stderr}")
    return result.stdout


def hooks_tensor():
    descriptor = hooks.ndarray_descriptor("uint8", [2])
    return _tarsel_runtime._NDArray.from_descriptor(descriptor).to_dlpack()


if __name__ == "__main__":
    unittest.main()
