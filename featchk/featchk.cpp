// featchk: checks the feature data file record by record. A record must hold exactly two quote
// marks and, after the second of them, exactly four commas; every record that does not is shown
// with the reason, and the run ends with the number of faults and of records.
#include <cstdint>
#include <string_view>

#include "datafile.h"
#include "marks.h"
#include "run.h"
#include "screen.h"

namespace {
// 64-bit totals: a file of more than 2^31 records must not show a negative count.
std::uint64_t featurecount = 0; // records read, which is also the number of the current record
std::uint64_t errorcount = 0;   // fault blocks written

void CountError() {
    ++errorcount;
}

void WriteBlock(std::string_view dataline, std::string_view reason, int count) {
    CountError();
    ScreenText("[");
    ScreenNumber(featurecount);
    ScreenText("] ");
    ScreenRecord(dataline);
    ScreenEndLine();
    ScreenText(reason);
    ScreenNumber(static_cast<std::uint64_t>(count));
    ScreenText(")");
    ScreenEndLine();
    ScreenEndLine();
}
} // namespace

int main(int argc, char** argv) {
    StartRun(argc, argv);
    OpenDataFile();
    OpenScreen();
    ScreenEndLine();
    ScreenText("Quorvex  feature data error test in data file    VANTREL.DOC");
    ScreenEndLine();
    ScreenEndLine();
    ScreenEndLine();
    std::string_view dataline;
    while (NextRecord(dataline)) {
        ++featurecount;
        const auto [quotecount, commacount] = CountMarks(dataline);
        if (quotecount > 2) WriteBlock(dataline, "    (too many quote marks   ", quotecount);
        if (quotecount < 2) WriteBlock(dataline, "    (too few quote marks   ", quotecount);
        if (commacount > 4) WriteBlock(dataline, "    (too many commas   ", commacount);
        if (commacount < 4) WriteBlock(dataline, "    (too few commas   ", commacount);
    }
    ScreenText(" total number of errors:   ");
    ScreenNumber(errorcount);
    ScreenEndLine();
    ScreenText("  features tested:         ");
    ScreenNumber(featurecount);
    ScreenEndLine();
    ScreenFlush();
    CloseDataFile();
    ScreenEnd(0);
}
