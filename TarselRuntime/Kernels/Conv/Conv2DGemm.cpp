#include "TarselRuntime/Kernels/Conv/Conv2DGemm.h"

#include "TarselNumerics/ConvolutionRules.h"
#include "TarselRuntime/Kernels/Conv/Conv2DGemmRows.h"
#include "TarselRuntime/Kernels/Conv/ConvAccess.h"
#include "TarselRuntime/Kernels/Conv/ConvElements.h"
#include "TarselRuntime/Support/KernelError.h"

#include <algorithm>
#include <memory>
#include <string>

namespace TarselRuntime::Conv {

namespace {

/// Element count a × b, refused when it leaves the 64-bit range.
int64_t scratchCount(int64_t a, int64_t b) {
  int64_t count;
  if (__builtin_mul_overflow(a, b, &count) || __builtin_mul_overflow(count, int64_t(16), &b))
    throw KernelError::invalidParameters(std::string(conv2dKernelName), "Conv2D: scratch size leaves the 64-bit range");
  return count;
}

/// One call's state: sizes, byte layouts, the three scratch buffers.
template <class E> class GemmConvolution {
  using Rules = TarselNumerics::Convolution::ElementRules<E>;
  using Work = typename Rules::Work;

public:
  GemmConvolution(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &p,
                  const NDArrayMutableRawView &output)
      : p_(p), in_(input), w_(weight), out_(output) {
    const std::span<const int64_t> inShape = input.shape(), wShape = weight.shape(), outShape = output.shape();
    n_ = inShape[0];
    h_ = inShape[2];
    width_ = inShape[3];
    cg_ = inShape[1] / p.groupCount;
    mg_ = wShape[0] / p.groupCount;
    kh_ = wShape[2];
    kw_ = wShape[3];
    oh_ = outShape[2];
    ow_ = outShape[3];
    s_ = oh_ * ow_;
    k_ = cg_ * kh_ * kw_;
    t_ = std::min(s_, conv2dTileLength);
    weightDense_ = weight.strides()[3] == 1 && weight.strides()[2] == kw_ && weight.strides()[1] == kh_ * kw_;
    outputDense_ = output.strides()[3] == 1 && output.strides()[2] == ow_;
    panel_ = std::make_unique_for_overwrite<Work[]>(std::size_t(scratchCount(mg_, k_)));
    tile_ = std::make_unique_for_overwrite<Work[]>(std::size_t(scratchCount(mg_, t_)));
    column_ = std::make_unique_for_overwrite<Work[]>(std::size_t(scratchCount(k_, t_)));
  }

  void run() {
    for (int64_t g = 0; g < p_.groupCount; ++g) {
      packPanel(g);
      if (s_ < 1)
        continue;
      for (int64_t n = 0; n < n_; ++n)
        for (int64_t s = 0; s < s_; s += t_) {
          const int64_t nt = std::min(t_, s_ - s);
          std::fill_n(tile_.get(), mg_ * nt, Work{});
          fillColumns(n, g, s, nt);
          gemmRows(panel_.get(), column_.get(), tile_.get(), mg_, k_, nt);
          writeTile(n, g, s, nt);
        }
    }
  }

private:
  void packPanel(int64_t g) {
    for (int64_t m = 0; m < mg_; ++m) {
      const std::byte *row = w_.start + (g * mg_ + m) * w_.step[0];
      Work *to = panel_.get() + m * k_;
      if (weightDense_) {
        for (int64_t k = 0; k < k_; ++k)
          to[k] = Rules::widen(loadElement<E>(row + k * int64_t(sizeof(E))));
        continue;
      }
      for (int64_t c = 0; c < cg_; ++c)
        for (int64_t kh = 0; kh < kh_; ++kh)
          for (int64_t kw = 0; kw < kw_; ++kw)
            *to++ = Rules::widen(loadElement<E>(row + c * w_.step[1] + kh * w_.step[2] + kw * w_.step[3]));
    }
  }

  /// Column row k of the tile: for each position, the input tap (c, kh, kw)
  /// reads, or zero over the padding. Positions go in runs along one output
  /// row; each run splits into a leading padded stretch, a stretch inside
  /// the input and a trailing padded stretch, whose limits are computed.
  void fillColumns(int64_t n, int64_t g, int64_t s, int64_t nt) {
    for (int64_t k = 0; k < k_; ++k) {
      const int64_t c = k / (kh_ * kw_), kh = (k / kw_) % kh_, kw = k % kw_;
      const std::byte *channel = in_.start + n * in_.step[0] + (g * cg_ + c) * in_.step[1];
      const int64_t off = kw * p_.dilationW - p_.padW;
      const int64_t step = in_.step[3] * p_.strideW;
      Work *to = column_.get() + k * nt;
      int64_t oh = s / ow_, ow = s % ow_;
      for (int64_t i = 0; i < nt; ++oh, ow = 0) {
        const int64_t run = std::min(ow_ - ow, nt - i), runEnd = ow + run;
        const int64_t ih = oh * p_.strideH + kh * p_.dilationH - p_.padH;
        int64_t first = runEnd, end = runEnd;
        if (ih >= 0 && ih < h_) {
          first = std::clamp<int64_t>(std::max<int64_t>((p_.strideW - 1 - off) / p_.strideW, 0), ow, runEnd);
          end = std::clamp<int64_t>(std::min((width_ - 1 + p_.strideW - off) / p_.strideW, ow_), ow, runEnd);
          if (end <= first)
            first = end = runEnd;
        }
        // The run's entries: output column x lands at to[i + x − ow].
        Work *runTo = to + i;
        std::fill(runTo, runTo + (first - ow), Work{});
        if (first < end) {
          const std::byte *from = channel + ih * in_.step[2] + (first * p_.strideW + off) * in_.step[3];
          for (int64_t x = first; x < end; ++x)
            runTo[x - ow] = Rules::widen(loadElement<E>(from + (x - first) * step));
        }
        std::fill(runTo + (end - ow), runTo + run, Work{});
        i += run;
      }
    }
  }

  void writeTile(int64_t n, int64_t g, int64_t s, int64_t nt) {
    for (int64_t m = 0; m < mg_; ++m) {
      std::byte *plane = out_.mutableStart() + n * out_.step[0] + (g * mg_ + m) * out_.step[1];
      const Work *from = tile_.get() + m * nt;
      if (outputDense_) {
        std::byte *to = plane + s * int64_t(sizeof(E));
        for (int64_t i = 0; i < nt; ++i)
          storeElement(to + i * int64_t(sizeof(E)), Rules::narrow(from[i]));
        continue;
      }
      int64_t oh = s / ow_, ow = s % ow_;
      for (int64_t i = 0; i < nt; ++i) {
        storeElement(plane + oh * out_.step[2] + ow * out_.step[3], Rules::narrow(from[i]));
        if (++ow == ow_) {
          ow = 0;
          ++oh;
        }
      }
    }
  }

  const Conv2DParameters &p_;
  ByteLayout<E, 4> in_, w_, out_;
  int64_t n_ = 0, h_ = 0, width_ = 0, cg_ = 0, mg_ = 0, kh_ = 0, kw_ = 0, oh_ = 0, ow_ = 0, s_ = 0, k_ = 0, t_ = 0;
  bool weightDense_ = false, outputDense_ = false;
  std::unique_ptr<Work[]> panel_, tile_, column_;
};

} // namespace

void conv2dGEMM(const NDArrayRawView &input, const NDArrayRawView &weight, const Conv2DParameters &parameters,
                const NDArrayMutableRawView &output) {
  const ScalarType type = input.scalarType();
  if (!visitConvElement(type, [&](auto element) {
        GemmConvolution<typename decltype(element)::type>(input, weight, parameters, output).run();
      }))
    throw KernelError::unsupportedType(std::string(conv2dKernelName), type);
}

} // namespace TarselRuntime::Conv
