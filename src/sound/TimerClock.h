#pragma once
// The PC's programmable interval timer, the clock of all the music: it counts
// at 3579545 / 3 Hz, about 1193181.67 Hz. The programs of the time wrote that
// figure in four ways; each computation keeps the figure of the program it
// follows, so that every result (tick times, divisors, tone pitches) stays
// exactly what that program gave.
#include <cstdint>

namespace melotar {

// The players' playback tick: 2048 counts at 1193180 Hz, 582.6 ticks a second.
inline constexpr std::int64_t kTimerInputHz = 1193180;
inline constexpr std::int64_t kTickDivisor = 2048;
inline constexpr double kPlaybackTickSeconds = static_cast<double>(kTickDivisor) / static_cast<double>(kTimerInputHz);

// The game's note: the divisor is 1193181 div f, the tone 1193182 / divisor.
inline constexpr std::int32_t kGameDivisorClockHz = 1193181;
inline constexpr double kGameToneClockHz = 1193182.0;
// The game's music tick, the 18.2 Hz system timer: 65536 counts at 1193181.67 Hz.
inline constexpr double kGameTickClockHz = 1193181.67;

}  // namespace melotar
