// What one caption change costs the forms engine: the whole screen redrawn
// and presented (here to a MemoryTerminal), with a main form full of
// controls and a bar form of sixteen labels as the note display has. One
// strike of the note display sets sixteen captions.
#include <benchmark/benchmark.h>

#include <string>

#include "forms/Forms.h"
#include "terminal/MemoryTerminal.h"

namespace {

using namespace melotar::forms;

struct Screens {
  melotar::MemoryTerminal terminal;
  melotar::TextScreen screen;
  ManualClock clock;
  Application app{terminal, screen, clock.eventClock()};
  Form& main = app.addForm("frmMain");
  Form& bars = app.addForm("frmVmu");
  std::vector<Label*> levels;

  Screens() {
    main.setRect({0, 0, 21, 56});
    main.menuBar().addMenu("mnuFile", "&File").addItem("mnuFileOpen", "&Open");
    ListBox& songs = main.add<ListBox>("lstSongs", {1, 0, 7, 54});
    for (int i = 1; i <= 40; ++i) {
      std::string entry(" ");
      entry.append(std::to_string(i)).append(". A song title of some length");
      songs.addItem(entry);
    }
    main.add<CommandButton>("cmdPlay", {8, 42, 3, 11}).setCaption("&Play");
    main.add<TextBox>("txtPlayLine", {14, 11, 3, 34}).setText("tcdefgab");
    main.add<Label>("lblPlaying", {17, 14, 1, 40});
    bars.setRect({0, 62, 10, 18});
    for (int i = 0; i < 16; ++i) levels.push_back(&bars.add<Label>("lblVMU", {1, i, 3, 1}, i));
    bars.show();
    main.show();
    app.setScreenFill({4, 14, 1});
  }
};

void BM_CaptionChange(benchmark::State& state) {
  Screens screens;
  const std::string one = "\xB2\r";
  const std::string two = "\xB2\r\xB2\r";
  int k = 0;
  for (auto _ : state) {
    screens.levels[static_cast<std::size_t>(k % 16)]->setCaption((k / 16) % 2 ? two : one);
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CaptionChange);

void BM_Strike(benchmark::State& state) {
  Screens screens;
  const std::string block = "\xB2\r";
  int k = 0;
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) screens.levels[static_cast<std::size_t>(i)]->setCaption((i + k) % 3 ? block : "");
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Strike);

// The same strike while the main form shows a title of 20 MB and a playing
// line of 1 MB: drawing a caption should cost what is visible of it.
void BM_StrikeWithHugeCaptions(benchmark::State& state) {
  Screens screens;
  Label& title = screens.main.add<Label>("lblMusicTitle", {0, 7, 1, 47});
  title.setUseMnemonic(false);
  title.setCaption(std::string(20 * 1024 * 1024, 'x'));
  screens.main.find<Label>("lblPlaying")->setUseMnemonic(false);
  screens.main.find<Label>("lblPlaying")->setCaption(std::string(1024 * 1024, 'c'));
  const std::string block = "\xB2\r";
  int k = 0;
  for (auto _ : state) {
    for (int i = 0; i < 16; ++i) screens.levels[static_cast<std::size_t>(i)]->setCaption((i + k) % 3 ? block : "");
    ++k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StrikeWithHugeCaptions);

}  // namespace

BENCHMARK_MAIN();
