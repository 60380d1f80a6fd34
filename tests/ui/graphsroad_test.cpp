// The chart windows on a line of real size (200 operations, 40 stations,
// two kinds of work), through the shipped library as the Java front end
// takes it, read by their pixels: the precedence graph enlarged by the
// planner spreads over the window with every node's number apart from the
// others and keeps its size in the layout file, the main chart's overflow
// arrows stay clear of the load labels, the popups show their separators
// as lines, their open windows checked and the magnifier, the station
// details enlarged list every operation of a station, and on a laptop's
// screen the windows come up on it, the details and the graph lower and
// drawn to their size.
#include <QAction>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/generatedline.h"
#include "tests/ui/ownxserver.h"
#include "tests/ui/roadtesting.h"
#include "tests/ui/windowprobe.h"

// The toolkit's application stays to the process's end, and the font
// configuration it loaded for these windows is released only with it: the
// leak check at the exit does not count that (as toolkitatexit.supp).
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
  return "leak:libfontconfig.so\n";
}
#endif

namespace {

QWidget* canvasof(int n)
{
  QWidget* window = graphwindow(n);
  return window != nullptr ? window->findChild<QWidget*>("GrImage") : nullptr;
}

bool enabled(const char* name)
{
  return onwindow<bool>([name] {
    QWidget* control = graphwindow(3);
    auto* button = control != nullptr ? control->findChild<QPushButton*>(name) : nullptr;
    return button != nullptr && button->isVisible() && button->isEnabled();
  });
}

void click(const char* name)
{
  probeonwindowthread([name] {
    QWidget* control = graphwindow(3);
    if (auto* button = control != nullptr ? control->findChild<QPushButton*>(name) : nullptr)
      button->click();
  });
}

QImage picture(int n)
{
  return onwindow<QImage>([n] {
    QWidget* canvas = canvasof(n);
    return canvas != nullptr ? canvas->grab().toImage().convertToFormat(QImage::Format_RGB32) : QImage();
  });
}

QRgb rgb(uint32_t colorref) { return qRgb(colorref & 0xFF, colorref >> 8 & 0xFF, colorref >> 16 & 0xFF); }

// What an open popup menu of graph window n shows: its entries with their
// check marks, its separators (with any text they carry and whether a
// glyph in the menu's text colour is drawn on them); closed afterwards.
struct popupentry {
  std::string text;
  bool separator = false, checked = false, inked = false;
};

std::vector<popupentry> openpopup(int n)
{
  return onwindow<std::vector<popupentry>>([n] {
    std::vector<popupentry> entries;
    QWidget* window = graphwindow(n);
    QMenu* menu = window != nullptr ? window->findChild<QMenu*>("GrPopupMenu") : nullptr;
    if (menu == nullptr || !menu->isVisible())
      return entries;
    const QImage shown = menu->grab().toImage();
    const QColor ink = menu->palette().color(QPalette::WindowText);
    for (QAction* action : menu->actions()) {
      if (!action->isVisible())
        continue;
      popupentry e{action->text().toStdString(), action->isSeparator(), action->isChecked(), false};
      if (e.separator) {
        const QRect line = menu->actionGeometry(action);
        for (int y = line.top(); y <= line.bottom(); ++y)
          for (int x = line.left(); x <= line.right(); ++x)
            e.inked = e.inked || shown.pixelColor(x, y) == ink;
      }
      entries.push_back(e);
    }
    menu->hide();
    return entries;
  });
}

const popupentry* entrynamed(const std::vector<popupentry>& entries, const std::string& text)
{
  for (const popupentry& e : entries)
    if (e.text == text && !e.separator)
      return &e;
  return nullptr;
}

std::atomic<int32_t> reported{-1};
void ongeneration(uint8_t, int32_t generation, int32_t) { reported.store(generation, std::memory_order_release); }
int32_t generation() { return reported.load(std::memory_order_acquire); }

// The precedence-graph positions of the line, by row.
std::vector<std::pair<int, int>> graphpositions(const std::string& line)
{
  std::vector<std::pair<int, int>> positions;
  for (const auto& row : sectionrows(line, "PRECEDENCE GRAPH"))
    positions.emplace_back(std::stoi(row.at(1)), std::stoi(row.at(2)));
  return positions;
}

// The precedence graph drawn to its client size: every operation's box of
// its kind's colour where the file's position spreads over the window,
// and its number written under it (the chart font's text cell, 9 pixels
// below the box's top) inside the window; with `apart`, no number over
// another.
void checkgraphnodes(const QImage& graph, QSize client, const std::string& line, const std::vector<QSize>& cells,
                     bool apart)
{
  const std::vector<std::pair<int, int>> positions = graphpositions(line);
  ASSERT_EQ(positions.size(), 200u);
  ASSERT_GE(graph.width(), client.width());
  ASSERT_GE(graph.height(), client.height());
  int minx = 10000, miny = 10000, maxx = 1, maxy = 1;
  for (auto [x, y] : positions)
    minx = std::min(minx, x), maxx = std::max(maxx, x), miny = std::min(miny, y), maxy = std::max(maxy, y);
  ASSERT_EQ(cells.size(), positions.size());
  std::vector<QRect> numbers;
  for (size_t r = 0; r < positions.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    const float fx = static_cast<float>(positions[r].first - minx) / static_cast<float>(maxx - minx);
    const float fy = static_cast<float>(positions[r].second - miny) / static_cast<float>(maxy - miny);
    const int x = static_cast<int>(2.0f + fx * static_cast<float>(client.width() - 34));
    const int y = static_cast<int>(25.0f + fy * static_cast<float>(client.height() - 50));
    const QRgb fill = generatedrobotized(static_cast<int>(r)) ? rgb(0x909090) : rgb(0xFF2020);
    int found = 0;
    for (int dy = 1; dy < 6; ++dy)
      for (int dx = 1; dx < 13; ++dx)
        found += graph.pixel(x + dx, y + dy) == fill ? 1 : 0;
    EXPECT_GT(found, 20) << "no box at " << x << "," << y;
    const QRect cell(QPoint(x + 5, y + 9), cells[r]);
    EXPECT_TRUE(QRect(QPoint(0, 20), client - QSize(0, 20)).contains(cell)) << "outside the window";
    int white = 0;
    for (int cy = cell.top(); cy <= cell.bottom(); ++cy)
      for (int cx = cell.left(); cx <= cell.right(); ++cx)
        white += graph.pixel(cx, cy) == rgb(0xFFFFFF) ? 1 : 0;
    EXPECT_GT(white, 3) << "no number written under the box";
    for (size_t o = 0; apart && o < numbers.size(); ++o)
      EXPECT_FALSE(cell.intersects(numbers[o])) << "the numbers of rows " << r << " and " << o << " meet";
    numbers.push_back(cell);
  }
}

// The cells of the numbers 0 to 199 in the chart font (DejaVu Sans of 11
// pixels), measured where the library's application runs.
std::vector<QSize> numbercells()
{
  return onwindow<std::vector<QSize>>([] {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    std::vector<QSize> sizes;
    for (int r = 0; r < 200; ++r)
      sizes.emplace_back(metrics.horizontalAdvance(QString::number(r)) + 1, metrics.height());
    return sizes;
  });
}

// The client size of graph window n, and what its client area shows.
QSize clientof(int n)
{
  return onwindow<QSize>([n] {
    QWidget* canvas = canvasof(n);
    return canvas != nullptr ? canvas->parentWidget()->size() : QSize();
  });
}
QImage clientpicture(int n)
{
  const QSize client = clientof(n);
  return picture(n).copy(0, 0, client.width(), client.height());
}

// The rows of the leader lines of the station details' text blocks, one
// for each operation listed: black from beside the column to 10 pixels
// before the window's right edge.
std::vector<int> leaderlines(const QImage& details)
{
  std::vector<int> rows;
  for (int y = 40; y < details.height() - 20; ++y) {
    bool black = true;
    for (int x = 176; x < details.width() - 11 && black; ++x)
      black = details.pixel(x, y) == rgb(0x000000);
    if (black)
      rows.push_back(y);
  }
  return rows;
}

// Whether the details write their red mark of operations not listed, at
// the top of the text area.
bool unlistedmark(const QImage& details)
{
  for (int y = 23; y < 37; ++y)
    for (int x = 185; x < 215; ++x)
      if (details.pixel(x, y) == rgb(0x0000FF))
        return true;
  return false;
}

// A point in the main chart's column of station s (40 stations, three
// rows of 126 pixels).
QPoint stationpoint(int s) { return QPoint(15 + 50 * (s % 16) + 12, 40 + 126 * (s / 16) + 40); }

// The number of operations of each station in the result's station table.
std::vector<int> stationcounts(const std::string& result, int stations)
{
  std::vector<int> counts(static_cast<size_t>(stations), 0);
  for (const auto& row : sectionrows(result, "OPERATION STATION TABLE")) {
    const int s = std::stoi(row.at(1));
    if (s >= 0 && s < stations)
      ++counts[static_cast<size_t>(s)];
  }
  return counts;
}

// What the station details list for each of the 40 stations, clicked in
// the main chart one after another: the rows of their leader lines, and
// whether they mark operations not listed; the first one's picture saved
// under `stem`.
struct stationlists {
  std::vector<std::vector<int>> leaders = std::vector<std::vector<int>>(40);
  std::vector<bool> marked = std::vector<bool>(40);
};
stationlists clickeverystation(const std::string& stem)
{
  stationlists lists;
  for (int s = 0; s < 40; ++s) {
    clickat(0, stationpoint(s), Qt::LeftButton);
    const QImage details = clientpicture(1);
    lists.leaders[static_cast<size_t>(s)] = leaderlines(details);
    lists.marked[static_cast<size_t>(s)] = unlistedmark(details);
    if (s == 0)
      details.save(QString::fromStdString(roadfile(stem, ".png")));
  }
  return lists;
}

// The lists against the result's stations: the operations of each, as
// many as a text area of client height `height` holds a line of 16 pixels
// each for, and the mark where it holds fewer.
void checklists(const stationlists& lists, const std::string& result, int height)
{
  const std::vector<int> counts = stationcounts(result, 40);
  const int holds = (height - 60) / 16;
  for (int s = 0; s < 40; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const int count = counts[static_cast<size_t>(s)];
    EXPECT_EQ(static_cast<int>(lists.leaders[static_cast<size_t>(s)].size()), std::min(count, holds));
    EXPECT_EQ(lists.marked[static_cast<size_t>(s)], count > holds);
  }
}

// The result is checked against the line by `checkplacement`: the shared
// checker of resultcheck.h takes lines of at most 48 operations.
[[maybe_unused]] const auto sharedcheck = &checkresult;

class GraphsRoad : public testing::Test {
protected:
  void SetUp() override
  {
    if (const std::string missing = choosedisplay(); !missing.empty())
      GTEST_SKIP() << missing;
    script_ = roadfile(std::string("graphsroad-") + testing::UnitTest::GetInstance()->current_test_info()->name(), "");
    std::remove((script_ + ".transcript").c_str());
    setenv("KV_PROMPT_SCRIPT", (script_ + ".script").c_str(), 1);
    setenv("KV_PROMPT_TRANSCRIPT", (script_ + ".transcript").c_str(), 1);
    std::ofstream(script_ + ".script") << "confirmation | yes | End the optimization and\\nreturn the results?\n";
    // A layout file of the test's own, none at the start.
    const std::string home = script_ + ".config";
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home + "/Kestrava");
    layout_ = home + "/Kestrava/KValgo.ini";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    savedconfig_ = config != nullptr ? std::optional<std::string>(config) : std::nullopt;
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    ASSERT_TRUE(lib.load());
    reported = -1;
    lib.setcallbackfunc(ongeneration);
  }
  void TearDown() override
  {
    if (IsSkipped())
      return;
    if (savedconfig_)
      setenv("XDG_CONFIG_HOME", savedconfig_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    const std::string said = readall(script_ + ".transcript");
    EXPECT_EQ(said.find("unexpected"), std::string::npos) << said;
    lib.unload();
  }

  // Unloads the libraries after a run and loads them again for the next.
  void reload()
  {
    lib.unload();
    lib = Libraries();
    ASSERT_TRUE(lib.load());
    reported = -1;
    lib.setcallbackfunc(ongeneration);
  }

  // Waits for the search to run with "End" on, then stops it.
  void stopsearch()
  {
    ASSERT_TRUE(waitfor([] { return generation() > 2; }));
    ASSERT_TRUE(waitfor([] { return enabled("GrEndButt") && enabled("GrStopButt"); }));
    click("GrStopButt");
    // Stopped once "Freeze" goes off with the run.
    ASSERT_TRUE(waitfor([] { return enabled("GrRestartButt") && !enabled("GrPauseButt"); }));
  }

  Libraries lib;
  const std::string line = generatedline(200, 40);
  std::string script_, layout_;
  std::optional<std::string> savedconfig_;
};

// The precedence graph of 200 operations enlarged to the screen's free
// area: the window lets itself be enlarged (the main chart, of one size,
// does not), the graph is redrawn to the new size, every operation's box
// of its kind's colour lies where the file's position spreads over the
// window, and the numbers written under the boxes (the chart font's text
// cells, 9 pixels below a box's top) stand apart from each other and
// inside the window. The layout file keeps the size for the next start.
TEST_F(GraphsRoad, TheEnlargedPrecedenceGraphKeepsEveryNumberApart)
{
  QSize client;
  QImage graph;
  std::vector<QSize> cells;
  bool mainfixed = false, graphgrows = false;
  const std::string result = runbridge(lib, line, [&] {
    stopsearch();
    mainfixed = onwindow<bool>([] {
      QWidget* w = graphwindow(0);
      return w != nullptr && w->minimumSize() == w->maximumSize() &&
             !w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    });
    graphgrows = onwindow<bool>([] {
      QWidget* w = graphwindow(2);
      return w != nullptr && w->maximumWidth() > 1280 && w->windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    });
    // The planner enlarges the window to the whole free area of the screen.
    client = onwindow<QSize>([] {
      QWidget* w = graphwindow(2);
      if (w == nullptr)
        return QSize();
      const QRect area = w->screen()->availableGeometry();
      w->move(area.topLeft());
      w->resize(area.size() - QSize(10, 40));
      return canvasof(2)->parentWidget()->size();
    });
    // Redrawn to the new size once the final size has gone out: the title
    // bar reaches the right edge.
    EXPECT_TRUE(waitfor([&] {
      const QImage now = picture(2);
      return now.width() >= client.width() && now.pixel(client.width() - 3, 5) == rgb(0xFF2020) &&
             now.pixel(client.width() - 3, client.height() - 3) != rgb(0xFFFFFF);
    })) << "not redrawn at " << client.width() << " x " << client.height()
        << (picture(2).save(QString::fromStdString(roadfile("graphsroad-notredrawn", ".png"))) ? "" : "");
    graph = picture(2).copy(0, 0, client.width(), client.height());
    cells = numbercells();
    click("GrEndButt");
  });
  ASSERT_FALSE(result.empty());
  checkplacement(line, result);
  EXPECT_TRUE(mainfixed) << "the main chart keeps its size and has no maximise box";
  EXPECT_TRUE(graphgrows) << "the precedence graph may grow and keeps its maximise box";
  ASSERT_GT(client.width(), 1000);
  ASSERT_GT(client.height(), 800);
  graph.save(QString::fromStdString(roadfile("graphsroad-precgraph200", ".png")));

  checkgraphnodes(graph, client, line, cells, true);

  // The layout file holds the enlarged client size of window 2, and the
  // next start shows the graph at that size, drawn to it.
  const std::string ini = readall(layout_);
  const size_t at = ini.find("[MoreGrWin2]");
  ASSERT_NE(at, std::string::npos) << ini;
  const std::vector<std::string> values = split(ini.substr(at), '\n');
  ASSERT_GE(values.size(), 3u);
  EXPECT_EQ(std::stoi(values[1]), client.height()) << ini;
  EXPECT_EQ(std::stoi(values[2]), client.width()) << ini;

  reload();
  QSize again;
  const std::string second = runbridge(lib, line, [&] {
    stopsearch();
    again = onwindow<QSize>([] {
      QWidget* canvas = canvasof(2);
      return canvas != nullptr ? canvas->parentWidget()->size() : QSize();
    });
    EXPECT_TRUE(waitfor([&] {
      const QImage now = picture(2);
      return now.width() >= again.width() && now.pixel(again.width() - 3, 5) == rgb(0xFF2020);
    })) << "not drawn at " << again.width() << " x " << again.height();
    click("GrEndButt");
  });
  EXPECT_FALSE(second.empty());
  EXPECT_EQ(again, client);
}

// A chart of 40 stations in three rows whose work exceeds the stations'
// cycle time: every overloaded station (its red overflow stem just above
// the maximum cycle) keeps its load label, written black or green, clear
// of the red arrow: no red pixel lies in the label's box.
TEST_F(GraphsRoad, NoOverflowArrowCrossesALoadLabelOfAFortyStationChart)
{
  QImage chart;
  const std::string result = runbridge(lib, line, [&] {
    stopsearch();
    chart = picture(0);
    click("GrEndButt");
  });
  ASSERT_FALSE(result.empty());
  checkplacement(line, result);
  ASSERT_EQ(chart.size(), QSize(800, 400));
  chart.save(QString::fromStdString(roadfile("graphsroad-chart40", ".png")));
  const int rowheight = 380 / 3, bars = rowheight - 40;
  const double cycle = bars * static_cast<double>(generatedcycle) / generatedpeak;
  int checked = 0;
  for (int s = 0; s < 40; ++s) {
    SCOPED_TRACE("station " + std::to_string(s));
    const int x0 = 15 + 50 * (s % 16), top = 40 + rowheight * (s / 16), baseline = top + bars;
    const int limit = static_cast<int>(baseline - cycle);
    if (chart.pixel(x0 + 12, limit - 4) != rgb(0x0000FF))
      continue; // no overflow stem
    // The label's box: its black or green glyphs above the peak frame.
    QRect box;
    for (int y = top - 20; y < top; ++y)
      for (int x = x0 - 4; x < x0 + 32; ++x) {
        const QRgb p = chart.pixel(x, y);
        if (p == rgb(0x000000) || p == rgb(0x007F00))
          box |= QRect(x, y, 1, 1);
      }
    if (box.isEmpty())
      continue; // a red label, or none
    ++checked;
    int red = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
      for (int x = box.left(); x <= box.right(); ++x)
        red += chart.pixel(x, y) == rgb(0x0000FF) ? 1 : 0;
    EXPECT_EQ(red, 0) << "the arrow runs through the label at " << box.x() << "," << box.y();
  }
  EXPECT_GE(checked, 3) << "overloaded stations with a black or green label";
}

// The popups: the main chart's shows its separators as lines (no text, no
// glyph drawn on them); the control window's offers the magnifier and
// checks the entries of the windows that are open, and of the magnifier
// once it is on.
TEST_F(GraphsRoad, PopupSeparatorsAreLinesAndOpenWindowsAreChecked)
{
  std::vector<popupentry> chartmenu, before, after;
  const std::string result = runbridge(lib, line, [&] {
    stopsearch();
    clickat(0, QPoint(600, 200), Qt::RightButton);
    chartmenu = openpopup(0);
    clickat(3, QPoint(200, 100), Qt::RightButton);
    before = openpopup(3);
    onwindow<bool>([] {
      for (QAction* action : graphwindow(3)->findChild<QMenu*>("GrPopupMenu")->actions())
        if (action->text() == "Magnifier On/Off")
          action->trigger();
      return true;
    });
    clickat(3, QPoint(200, 100), Qt::RightButton);
    after = openpopup(3);
    click("GrEndButt");
  });
  ASSERT_FALSE(result.empty());
  checkplacement(line, result);
  int separators = 0;
  for (const popupentry& e : chartmenu)
    if (e.separator) {
      ++separators;
      EXPECT_EQ(e.text, "");
      EXPECT_FALSE(e.inked) << "a glyph on a separator";
    } else {
      EXPECT_NE(e.text, "-");
    }
  EXPECT_GE(separators, 2);
  EXPECT_NE(entrynamed(chartmenu, "Scan All Variants"), nullptr);

  struct {
    const char* entry;
    bool before, after;
  } checks[] = {
      {"Main graph", true, true},
      {"KESTRAVA Station Details", true, true},
      {"KESTRAVA Precedence Graph", true, true},
      {"KESTRAVA Optimization Progress", true, true},
      {"Text Log window", false, false},
      {"Magnifier On/Off", false, true},
  };
  for (const auto& c : checks) {
    SCOPED_TRACE(c.entry);
    const popupentry* first = entrynamed(before, c.entry);
    const popupentry* second = entrynamed(after, c.entry);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->checked, c.before);
    EXPECT_EQ(second->checked, c.after);
  }
}

// The station details enlarged to 800 x 660 list every operation of the
// station clicked, those whose work lies past the station's maximum cycle
// time too: a leader line for each, and no mark of operations not listed;
// a station of seven operations among them.
TEST_F(GraphsRoad, TheEnlargedStationDetailsListEveryOperation)
{
  stationlists lists;
  const std::string result = runbridge(lib, line, [&] {
    stopsearch();
    onwindow<bool>([] {
      QWidget* w = graphwindow(1);
      if (w != nullptr)
        w->resize(800, 660);
      return w != nullptr;
    });
    ASSERT_TRUE(waitfor([&] { return clientof(1) == QSize(800, 660); }));
    lists = clickeverystation("graphsroad-details800");
    click("GrEndButt");
  });
  ASSERT_FALSE(result.empty());
  checkplacement(line, result);
  const std::vector<int> counts = stationcounts(result, 40);
  ASSERT_GE(*std::max_element(counts.begin(), counts.end()), 7) << "a station of seven operations or more";
  ASSERT_LE(*std::max_element(counts.begin(), counts.end()), (660 - 60) / 16) << "all fit";
  checklists(lists, result, 660);
}

// A first start on a laptop's screen (1366 x 768, 1024 x 768): every
// window's frame lies inside the screen's available area; the station
// details and the precedence graph come up lower than they open (600
// pixels), no lower than 200, and are drawn to their size: every node of
// the graph with its number inside the window, and the details' text
// area listing as many of a station's operations as it holds a line of 16
// pixels each for.
TEST_F(GraphsRoad, AFirstStartOnALaptopScreenFitsTheWindowsOnIt)
{
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  const std::string saved = platform != nullptr ? platform : "";
  const bool xcb = saved == "xcb";
  for (const std::string size : {"1366x768", "1024x768"}) {
    SCOPED_TRACE(size);
    std::optional<OwnXServer> server;
    if (xcb) {
      server.emplace(size);
      if (!server->running())
        GTEST_SKIP() << "no X server of the test's own (Xvfb)";
    } else {
      setenv("QT_QPA_PLATFORM",
             ("offscreen:configfile=" KV_SOURCE_DIR "/tests/fixtures/screens/one" + size + ".json").c_str(), 1);
    }
    std::filesystem::remove(layout_);
    QRect area;
    std::array<QRect, 4> frames;
    std::array<QSize, 3> clients;
    QImage graph;
    std::vector<QSize> cells;
    stationlists lists;
    const std::string result = runbridge(lib, line, [&] {
      stopsearch();
      // The places the windows have once they have come up.
      std::array<QRect, 4> last;
      EXPECT_TRUE(waitfor([&] {
        const std::array<QRect, 4> now = onwindow<std::array<QRect, 4>>([] {
          std::array<QRect, 4> f;
          for (int n = 0; n < 4; ++n)
            if (QWidget* w = graphwindow(n); w != nullptr && w->isVisible())
              f[static_cast<size_t>(n)] = w->frameGeometry();
          return f;
        });
        const bool still = now == last && std::all_of(now.begin(), now.end(), [](const QRect& f) { return f.isValid(); });
        last = now;
        return still;
      }));
      frames = last;
      area = onwindow<QRect>([] { return graphwindow(1)->screen()->availableGeometry(); });
      for (int n = 0; n < 3; ++n)
        clients[static_cast<size_t>(n)] = clientof(n);
      graph = clientpicture(2);
      cells = numbercells();
      lists = clickeverystation("graphsroad-details" + size);
      click("GrEndButt");
    });
    graph.save(QString::fromStdString(roadfile("graphsroad-graph" + size, ".png")));
    ASSERT_FALSE(result.empty());
    checkplacement(line, result);
    for (size_t n = 0; n < 4; ++n)
      EXPECT_TRUE(area.contains(frames[n])) << "window " << n << " at " << frames[n].x() << "," << frames[n].y() << " "
                                            << frames[n].width() << "x" << frames[n].height();
    for (size_t n = 1; n < 3; ++n) {
      EXPECT_LT(clients[n].height(), 600) << "window " << n;
      EXPECT_GE(clients[n].height(), 200) << "window " << n;
      EXPECT_EQ(clients[n].width(), 400) << "window " << n;
    }
    checkgraphnodes(graph, clients[2], line, cells, false);
    checklists(lists, result, clients[1].height());
    reload();
  }
  setenv("QT_QPA_PLATFORM", saved.c_str(), 1);
}

} // namespace
