#include "_tarsel_runtime/AIModelAssetMetadata.h"

#include <cmath>
#include <cstring>
#include <ctime>

namespace TarselPython {

using namespace PythonBridge;
using TarselAsset::CreatorDefinedValue;

namespace {

/// "YYYY-MM-DD HH:MM:SS +0000" for dates a calendar can show; any other
/// value (not finite, or beyond the years 0001-9999) as its number.
std::string dateText(double secondsSince1970) {
  constexpr double earliest = -62135596800.0; // 0001-01-01T00:00:00Z
  constexpr double latest = 253402300799.0;   // 9999-12-31T23:59:59Z
  if (!std::isfinite(secondsSince1970) || secondsSince1970 < earliest || secondsSince1970 > latest)
    return PythonObject(secondsSince1970).description();
  const std::time_t seconds = static_cast<std::time_t>(std::floor(secondsSince1970));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S +0000", &parts);
  return text;
}

} // namespace

std::string PythonAIModelAssetMetadata::description() const {
  std::vector<std::string> parts;
  auto addText = [&](const char *label, const std::string &text) {
    if (!text.empty())
      parts.push_back(std::string(label) + ": " + text);
  };
  addText("author", inner.author());
  addText("license", inner.license());
  addText("description", inner.description());
  addText("producer", inner.producer());
  if (inner.creationDate())
    parts.push_back("creation_date: " + dateText(*inner.creationDate()));
  if (!inner.creatorDefinedMetadata().empty())
    parts.push_back("creator_defined_metadata: " +
                    CreatorDefinedValue(CreatorDefinedValue::Dictionary(inner.creatorDefinedMetadata()))
                        .description());
  std::string text = "AIModelAssetMetadata(";
  for (size_t i = 0; i < parts.size(); ++i)
    text += (i ? ", " : "") + parts[i];
  return text + ")";
}

CreatorDefinedValue creatorDefinedValueFromPython(const PythonObject &object) {
  detail::RecursionGuard guard;
  if (!guard.entered())
    throw PythonError::recursion("maximum recursion depth exceeded while converting a Python object");
  PyObject *pointer = object.pointer();
  const unsigned long flags = Py_TYPE(pointer)->tp_flags;
  if (auto value = fromPython<bool>(object))
    return *value;
  if (flags & Py_TPFLAGS_UNICODE_SUBCLASS)
    if (auto text = object.text())
      return *text;
  PyErr_Clear();
  if (std::strcmp(Py_TYPE(pointer)->tp_name, "float") == 0)
    if (auto number = fromPython<double>(object))
      return *number;
  if (flags & Py_TPFLAGS_LONG_SUBCLASS)
    if (auto integer = fromPython<int64_t>(object))
      return *integer;
  if (flags & (Py_TPFLAGS_LIST_SUBCLASS | Py_TPFLAGS_TUPLE_SUBCLASS))
    if (auto items = arrayOfObjects(object)) {
      CreatorDefinedValue::Array array;
      for (const PythonObject &item : *items)
        array.push_back(creatorDefinedValueFromPython(item));
      return array;
    }
  if (flags & Py_TPFLAGS_DICT_SUBCLASS)
    if (auto entries = dictionaryOfObjects(object)) {
      CreatorDefinedValue::Dictionary dictionary;
      for (const auto &[key, item] : *entries)
        dictionary.insert_or_assign(key, creatorDefinedValueFromPython(item));
      return dictionary;
    }
  PyErr_Clear();
  throw PythonError::type(
      std::string("custom metadata value must be str, int, float, bool, list, tuple, or dict; got '") +
      Py_TYPE(pointer)->tp_name + "'");
}

PythonObject creatorDefinedValueToPython(const CreatorDefinedValue &value) {
  if (auto text = value.asString())
    return PythonObject(*text);
  if (auto integer = value.asInteger())
    return PythonObject(*integer);
  if (auto number = value.asNumber())
    return PythonObject(*number);
  if (auto boolean = value.asBool())
    return toPython(*boolean);
  if (auto array = value.asArray()) {
    std::vector<PythonObject> items;
    for (const CreatorDefinedValue &element : *array)
      items.push_back(creatorDefinedValueToPython(element));
    return PythonObject(items);
  }
  std::map<std::string, PythonObject> entries;
  for (const auto &[key, element] : *value.asDictionary())
    entries.emplace(key, creatorDefinedValueToPython(element));
  return dictionaryObject(entries);
}

namespace {

using Metadata = TarselAsset::AIModelAssetMetadata;

int initialize(PyObject *self, PyObject *, PyObject *) {
  return guardedStatus([&] {
    initializeBox(self, PythonAIModelAssetMetadata{});
    return 0;
  });
}

/// Runs `change` on a copy of the boxed record and stores the copy back, so
/// that a failing change leaves the object as it was.
template <class Change> void changeMetadata(PyObject *self, Change &&change) {
  auto wrapper = requireWrapper<PythonAIModelAssetMetadata>(self);
  Metadata metadata = wrapper->wrapped.inner;
  change(metadata);
  wrapper->wrapped.inner = std::move(metadata);
}

/// The getter and setter of one text field.
template <std::string (Metadata::*Get)() const, void (Metadata::*Set)(std::string)>
PyObject *getText(PyObject *self, void *) {
  return guarded([&] {
    return PythonObject((requireWrapper<PythonAIModelAssetMetadata>(self)->wrapped.inner.*Get)())
        .pointerIncreasingReferenceCount();
  });
}
template <std::string (Metadata::*Get)() const, void (Metadata::*Set)(std::string)>
int setText(PyObject *self, PyObject *value, void *) {
  return guardedStatus([&] {
    if (!value)
      throw PythonError::attribute("attribute can't be removed");
    std::optional<std::string> text = fromPythonRetaining<std::string>(value);
    if (!text) {
      PyErr_Clear();
      throw PythonError::type("can't convert value to String ");
    }
    changeMetadata(self, [&](Metadata &metadata) { (metadata.*Set)(std::move(*text)); });
    return 0;
  });
}
template <std::string (Metadata::*Get)() const, void (Metadata::*Set)(std::string)>
PyGetSetDef textRecord(const char *name) {
  return {name, &getText<Get, Set>, &setText<Get, Set>, nullptr, nullptr};
}

/// Seconds since 1970-01-01 UTC, or None.
PyObject *getCreationDate(PyObject *self, void *) {
  return guarded([&] {
    return toPython(requireWrapper<PythonAIModelAssetMetadata>(self)->wrapped.inner.creationDate())
        .pointerIncreasingReferenceCount();
  });
}
int setCreationDate(PyObject *self, PyObject *value, void *) {
  return guardedStatus([&] {
    std::optional<double> seconds;
    if (value && value != Py_None) {
      seconds = fromPythonRetaining<double>(value);
      if (!seconds) {
        PyErr_Clear();
        throw PythonError::type("can't convert value to Double? ");
      }
    }
    changeMetadata(self, [&](Metadata &metadata) { metadata.setCreationDate(seconds); });
    return 0;
  });
}

PyObject *getCreatorDefinedMetadata(PyObject *self, void *) {
  return guarded([&] {
    std::map<std::string, PythonObject> entries;
    for (const auto &[key, value] :
         requireWrapper<PythonAIModelAssetMetadata>(self)->wrapped.inner.creatorDefinedMetadata())
      entries.emplace(key, creatorDefinedValueToPython(value));
    return dictionaryObject(entries).pointerIncreasingReferenceCount();
  });
}

PyObject *setCustom(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    requireWrapper<PythonAIModelAssetMetadata>(self);
    ArgumentParser parser("set_custom()", args, kwargs);
    const std::string key = parser.parseMixed<std::string>("key");
    const PythonObject valueObject = parser.parseMixed("value");
    CreatorDefinedValue value = creatorDefinedValueFromPython(valueObject);
    changeMetadata(self, [&](Metadata &metadata) {
      auto values = metadata.creatorDefinedMetadata();
      values.insert_or_assign(key, std::move(value));
      metadata.setCreatorDefinedMetadata(std::move(values));
    });
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

PyObject *removeCustom(PyObject *self, PyObject *args, PyObject *kwargs) {
  return guarded([&] {
    requireWrapper<PythonAIModelAssetMetadata>(self);
    ArgumentParser parser("remove_custom()", args, kwargs);
    const std::string key = parser.parseMixed<std::string>("key");
    changeMetadata(self, [&](Metadata &metadata) {
      auto values = metadata.creatorDefinedMetadata();
      values.erase(key);
      metadata.setCreatorDefinedMetadata(std::move(values));
    });
    return PythonObject::none().pointerIncreasingReferenceCount();
  });
}

} // namespace

PythonType::Definition aiModelAssetMetadataTypeDefinition() {
  PythonType::Definition definition =
      AnyWrapper::typeDefinition(qualifiedTypeName(PythonAIModelAssetMetadata::pythonTypeName));
  definition.setSlot(SlotKey::init, &initialize);
  definition.setGetSet({
      textRecord<&Metadata::author, &Metadata::setAuthor>("author"),
      textRecord<&Metadata::license, &Metadata::setLicense>("license"),
      textRecord<&Metadata::description, &Metadata::setDescription>("model_description"),
      textRecord<&Metadata::producer, &Metadata::setProducer>("_producer"),
      PyGetSetDef{"creation_date", &getCreationDate, &setCreationDate, nullptr, nullptr},
      getterRecord("creator_defined_metadata", &getCreatorDefinedMetadata),
  });
  definition.methods.push_back(methodWithKeywords("set_custom", &setCustom));
  definition.methods.push_back(methodWithKeywords("remove_custom", &removeCustom));
  return definition;
}

} // namespace TarselPython
