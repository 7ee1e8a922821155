#include "tests/unit/TarselKernels/Matmul/MatmulTestSupport.h"

#include <algorithm>
#include <random>
#include <sstream>

namespace MatmulTests {

namespace {

/// Bits of a value of one real floating format, drawn from a mix of special
/// and ordinary values.
uint64_t randomFloatBits(ScalarType format, std::mt19937_64 &random) {
  const unsigned pick = unsigned(random() % 256);
  const bool negative = random() & 1;
  // An ordinary value: a small signed integer over a power of two, or a
  // value with a full significand.
  const double ordinary = (random() & 1) ? double(int(random() % 33) - 16) / double(1 << (random() % 6))
                                         : std::ldexp(double(int32_t(random())) / 2147483648.0, int(random() % 8) - 4);
  const double nan = std::nan(""), inf = INFINITY;
  double value = ordinary;
  if (pick == 0)
    value = nan;
  else if (pick == 1)
    value = inf;
  else if (pick == 2)
    value = -inf;
  else if (pick < 23)
    value = pick < 13 ? 0.0 : -0.0;
  switch (format) {
  case ScalarType::float16: {
    uint16_t bits = halfOf(float(value));
    if (pick >= 23 && pick < 41)
      bits = uint16_t(1 + random() % 0x3FF); // subnormal
    else if (pick >= 41 && pick < 45)
      bits = uint16_t(0x7800 + random() % 0x3FF); // large: products overflow
    if (pick >= 23 && pick < 45 && negative)
      bits |= 0x8000;
    return bits;
  }
  case ScalarType::float32: {
    uint32_t bits = std::bit_cast<uint32_t>(float(value));
    if (pick >= 23 && pick < 41)
      bits = uint32_t(1 + random() % 0x7FFFFF);
    else if (pick >= 41 && pick < 45)
      bits = uint32_t(0x7E000000u + random() % 0x1000000u);
    if (pick >= 23 && pick < 45 && negative)
      bits |= 0x80000000u;
    return bits;
  }
  case ScalarType::float64: {
    uint64_t bits = std::bit_cast<uint64_t>(value);
    if (pick >= 23 && pick < 41)
      bits = 1 + random() % 0xFFFFFFFFFFFFFull;
    else if (pick >= 41 && pick < 45)
      bits = 0x7FE0000000000000ull + random() % 0xFFFFFFFFFFFFFull;
    if (pick >= 23 && pick < 45 && negative)
      bits |= 0x8000000000000000ull;
    return bits;
  }
  case ScalarType::bfloat16: {
    uint16_t bits = bfloatOf(float(value));
    if (pick >= 23 && pick < 41)
      bits = uint16_t(1 + random() % 0x7F);
    else if (pick >= 41 && pick < 45)
      bits = uint16_t(0x7E80 + random() % 0xFF);
    if (pick >= 23 && pick < 45 && negative)
      bits |= 0x8000;
    return bits;
  }
  case ScalarType::float8e5m2:
  case ScalarType::float8e4m3fn: {
    const bool e5 = format == ScalarType::float8e5m2;
    uint8_t bits = e5 ? TarselNumerics::Float8E5M2(float(value)).bitPattern()
                      : TarselNumerics::Float8E4M3FN(float(value)).bitPattern();
    if (pick >= 23 && pick < 41)
      bits = uint8_t(1 + random() % (e5 ? 3 : 7));
    else if (pick >= 41 && pick < 45)
      bits = uint8_t(e5 ? 0x78 + random() % 4 : 0x78 + random() % 7);
    if (pick >= 23 && pick < 45 && negative)
      bits |= 0x80;
    return bits;
  }
  default: return 0;
  }
}

ScalarType partFormat(ScalarType type) {
  switch (type) {
  case ScalarType::cfloat16: return ScalarType::float16;
  case ScalarType::cfloat32: return ScalarType::float32;
  case ScalarType::cfloat64: return ScalarType::float64;
  default: return type;
  }
}

bool isNaNBits(ScalarType format, uint64_t bits) {
  switch (format) {
  case ScalarType::float16: return (bits & 0x7FFF) > 0x7C00;
  case ScalarType::float32: return (bits & 0x7FFFFFFF) > 0x7F800000;
  case ScalarType::float64: return (bits & 0x7FFFFFFFFFFFFFFFull) > 0x7FF0000000000000ull;
  case ScalarType::bfloat16: return (bits & 0x7FFF) > 0x7F80;
  case ScalarType::float8e5m2: return (bits & 0x7F) > 0x7C;
  case ScalarType::float8e4m3fn: return (bits & 0x7F) == 0x7F;
  default: return false;
  }
}

/// The parts of an element as bits: two for complex types, else one.
std::vector<uint64_t> partsOf(ScalarType type, Element e) {
  if (type == ScalarType::cfloat64)
    return {e.low, e.high};
  if (type == ScalarType::cfloat32)
    return {e.low & 0xFFFFFFFFull, e.low >> 32};
  if (type == ScalarType::cfloat16)
    return {e.low & 0xFFFF, (e.low >> 16) & 0xFFFF};
  return {e.low};
}

/// Row-major multi-indices of a shape.
std::vector<Shape> indicesOf(const Shape &shape) {
  std::vector<Shape> out;
  const int64_t count = elementCount(shape);
  Shape index(shape.size(), 0);
  for (int64_t n = 0; n < count; ++n) {
    out.push_back(index);
    for (std::size_t d = index.size(); d-- > 0;) {
      if (++index[d] < shape[d])
        break;
      index[d] = 0;
    }
  }
  return out;
}

} // namespace

void fillRandom(ScalarType type, Operand &operand, uint32_t seed) {
  std::mt19937_64 random(seed);
  const std::size_t size = elementBytes(type);
  const ScalarType format = partFormat(type);
  const bool floating = TarselNumerics::isFloatingPoint(type) || TarselNumerics::isComplex(type);
  for (std::size_t at = std::size_t(operand.byteOffset); at + size <= operand.storage.size(); at += size) {
    Element e;
    if (!floating) {
      e.low = random();
    } else if (format == type) {
      e.low = randomFloatBits(format, random);
    } else {
      const uint64_t re = randomFloatBits(format, random), im = randomFloatBits(format, random);
      if (type == ScalarType::cfloat64) {
        e.low = re;
        e.high = im;
      } else {
        e.low = re | (im << (TarselNumerics::bitCount(type) / 2));
      }
    }
    store(type, operand.storage.data() + at, e);
  }
}

Shape productShape(const Shape &x, const Shape &y) {
  const std::size_t bx = x.size() - 2, by = y.size() - 2, rank = std::max(bx, by);
  Shape shape(rank, 1);
  for (std::size_t i = 0; i < rank; ++i) {
    const int64_t l = i < bx ? x[bx - 1 - i] : 1, r = i < by ? y[by - 1 - i] : 1;
    shape[rank - 1 - i] = l == 1 ? r : l;
  }
  shape.push_back(x[x.size() - 2]);
  shape.push_back(y[y.size() - 1]);
  return shape;
}

Bytes referenceProduct(ScalarType type, const Operand &x, const Operand &y, const Shape &outputShape) {
  const std::size_t size = elementBytes(type);
  const std::size_t rank = outputShape.size();
  const int64_t m = outputShape[rank - 2], n = outputShape[rank - 1], k = x.shape.back();
  Bytes out(std::size_t(elementCount(outputShape)) * size, std::byte{0});
  const Shape batchShape(outputShape.begin(), outputShape.end() - 2);
  // The index of an operand's batch dimensions for output batch
  // coordinates: aligned from the last one, 0 where the operand has 1.
  auto operandIndex = [&](const Operand &operand, const Shape &batch, int64_t row, int64_t column) {
    const std::size_t operandBatch = operand.shape.size() - 2;
    Shape index(operand.shape.size(), 0);
    for (std::size_t d = 0; d < operandBatch; ++d) {
      const int64_t c = batch[batch.size() - operandBatch + d];
      index[d] = operand.shape[d] == 1 ? 0 : c;
    }
    index[operandBatch] = row;
    index[operandBatch + 1] = column;
    return index;
  };
  int64_t p = 0;
  for (const Shape &batch : indicesOf(batchShape)) {
    std::byte *o = out.data() + std::size_t(p * m * n) * size;
    for (int64_t i = 0; i < m; ++i)
      for (int64_t j = 0; j < k; ++j) {
        const Element a = load(type, x.storage.data() + x.at(type, operandIndex(x, batch, i, j)));
        for (int64_t c = 0; c < n; ++c) {
          const Element b = load(type, y.storage.data() + y.at(type, operandIndex(y, batch, j, c)));
          std::byte *target = o + std::size_t(i * n + c) * size;
          store(type, target, operate(type, load(type, target), operate(type, a, b, '*'), '+'));
        }
      }
    ++p;
  }
  return out;
}

std::string compareOutput(ScalarType type, const Operand &output, const Bytes &expected) {
  const std::size_t size = elementBytes(type);
  const ScalarType format = partFormat(type);
  std::size_t position = 0;
  for (const Shape &index : indicesOf(output.shape)) {
    const std::vector<uint64_t> got = partsOf(type, load(type, output.storage.data() + output.at(type, index)));
    const std::vector<uint64_t> want = partsOf(type, load(type, expected.data() + position * size));
    for (std::size_t part = 0; part < got.size(); ++part)
      if (got[part] != want[part] && !(isNaNBits(format, got[part]) && isNaNBits(format, want[part]))) {
        std::ostringstream text;
        text << "element " << position << " part " << part << ": got 0x" << std::hex << got[part]
             << ", expected 0x" << want[part];
        return text.str();
      }
    ++position;
  }
  return "";
}

} // namespace MatmulTests
