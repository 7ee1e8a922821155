#include "TarselRuntime/Program/ComputeStream.h"
#include "TarselRuntime/Support/TarselError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using TarselCommon::LogEventKind;
using TarselRuntime::ComputeStream;
using TarselRuntime::TarselError;

namespace {

TEST(ComputeStream, NewStreamHasAllBitsSetActivityAndADisabledProfiler) {
  std::shared_ptr<ComputeStream> stream = ComputeStream::create();
  EXPECT_EQ(stream->activityId().code(), 0xFFFFFFFFu);
  EXPECT_EQ(stream->activityId().instanceId(), 0xFFFFFFFFFFFFFFFFull);

  const TarselCommon::Profiler &profiler = stream->profiler();
  EXPECT_FALSE(profiler.isEnabled());
  EXPECT_TRUE(profiler.configuration().eventKinds().empty());
  EXPECT_FALSE(profiler.configuration().allowEventBuffers());
  for (LogEventKind kind : TarselCommon::allLogEventKinds)
    EXPECT_FALSE(profiler.wants(kind));
  EXPECT_FALSE(profiler.wantsEventBuffers());
}

TEST(ComputeStream, CurrentWorkCompletesWithoutSuspending) {
  auto stream = ComputeStream::create();
  EXPECT_TRUE(stream->isCurrentWorkCompleted());
  bool completed = false;
  stream->currentWorkCompleted([&] { completed = true; });
  EXPECT_TRUE(completed) << "the continuation must have run before the call returned";

  try {
    stream->currentWorkCompleted(nullptr);
    ADD_FAILURE() << "an empty continuation was accepted";
  } catch (const TarselError &error) {
    EXPECT_EQ(error.kind(), TarselError::Kind::invalidValue);
    EXPECT_EQ(error.message(), "A compute stream waiter needs a continuation.");
  }
}

} // namespace
