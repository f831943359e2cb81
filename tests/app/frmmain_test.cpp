/*
 * Drives the real main window over a folder of acceptance files and checks which files it lists,
 * which rows it greys as duplicates, when Execute may be pressed and what it does with a folder
 * that is missing or full of other files. Each test writes the ini and, where it needs them, the
 * files before opening the window, because opening already performs a first listing. Later changes
 * are shown by asking for another listing directly. Dialog expectations wrap each call that may
 * raise a box. Rows are found through the path list, since the order of the folder is up to the
 * system.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <map>
#include <set>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/cmndata.h>
#include <wx/evtloop.h>
#include <wx/filefn.h>
#include <wx/fswatcher.h>
#include <wx/log.h>

#include "app/acceptancelist.h"
#include "report/printdata.h"
#include "tests/app/acc_fixture.h"
#include "support/box_expect.h"
#include "tests/app/main_window.h"
#include "tests/app/tolerated_asserts.h"

using namespace app_testing;
using testing_support::WriteBytes;

namespace {

const char* const kListingCaption = "Error listing acceptance files";
const char* const kPlateText = "There are one or more duplicate plate numbers!";
const char* const kChassisText = "There are one or more duplicate chassis numbers!";

// Name of the n-th acceptance file of this year ("26000001.ACC").
wxString AccName(int n)
{
    // The prefix has to be computed at run time: files named for last year are not listed, so a
    // fixed year in the name would make these tests fail once the year changes.
    return wxString::Format("%s%06d.ACC", YearPrefix(), n);
}

// Row of the list that shows the given file.
long RowOf(const TestMain& main, const wxString& path)
{
    // Works because the path list and the list control share their indexes. The path must match as
    // text, so callers build it with FarFile; a file that is not listed gives wxNOT_FOUND.
    return main.Files().Index(path);
}

TEST(MainWindow, ConstructionSetsUpWindowAndListsInFileOrder)
{
    Station station;
    station.WriteIni(station.Far());
    // The blanks around the manufacturer are deliberate: the cell is expected to show "FIAT"
    // without them.
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), " FIAT ", "AB123CD", "ZFA1");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "LANCIA", "EF456GH", "ZLA2");
    // Only the plate is present, so this row checks that a missing manufacturer becomes an empty
    // cell and does not drop the file from the list.
    WriteBytes(station.FarFile(AccName(3)), "[DatiLibrettoVeicolo]\nTarga=IJ789KL\n");

    std::unique_ptr<TestMain> main;
    EXPECT_NO_DIALOG(main = station.Open());

    EXPECT_EQ(main->GetTitle(), "TAVO_ZEL9 Rinda");
    EXPECT_TRUE(main->IsShown());
    // With the level at fatal errors, lesser messages such as those of wxLogError are dropped and
    // cannot raise a box of their own.
    EXPECT_EQ(wxLog::GetLogLevel(), static_cast<wxLogLevel>(wxLOG_FatalError));
    EXPECT_TRUE(wxLog::GetTimestamp().empty());
    ASSERT_NE(g_printData, nullptr);
    EXPECT_EQ(g_printData->GetPaperId(), wxPAPER_A4);

    const struct {
        const char* header;
        int width;
    } columns[] = {{"Manufacturer", 220}, {"Plate number", 120}, {"Chassis number", 350}};
    ASSERT_EQ(main->List()->GetColumnCount(), 3);
    for (int c = 0; c < 3; ++c) {
        wxListItem column;
        // GetColumn fills in only the fields the mask asks for; without the text flag the header
        // would come back empty and the comparison would fail.
        column.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_WIDTH);
        ASSERT_TRUE(main->List()->GetColumn(c, column));
        EXPECT_EQ(column.GetText(), columns[c].header);
        EXPECT_EQ(main->List()->GetColumnWidth(c), columns[c].width);
    }

    // Row i shows file i of the directory listing, whatever that order is.
    ASSERT_EQ(main->List()->GetItemCount(), 3);
    ASSERT_EQ(main->Files().size(), 3u);
    for (long row = 0; row < 3; ++row) {
        // The expected texts come from the program's own reader, so this loop proves only that row
        // and file belong together. The literal checks after it pin down the trimming and the
        // empty cell.
        const AcceptanceRow expected = ReadAcceptanceRow(main->Files()[row]);
        EXPECT_EQ(main->Cell(row, 0), expected.Fabbrica);
        EXPECT_EQ(main->Cell(row, 1), expected.Targa);
        EXPECT_EQ(main->Cell(row, 2), expected.Telaio);
        EXPECT_FALSE(main->Greyed(row));
    }
    const long fiat = RowOf(*main, station.FarFile(AccName(1)));
    EXPECT_EQ(main->Cell(fiat, 0), "FIAT");
    EXPECT_EQ(main->Cell(RowOf(*main, station.FarFile(AccName(3))), 0), "");
    EXPECT_FALSE(main->Exec()->IsEnabled());

    // The print data lives as long as the window: it is there after opening and the global must be
    // null again once the window is destroyed.
    main.reset();
    EXPECT_EQ(g_printData, nullptr);
}

TEST(MainWindow, DuplicatesAreGreyedWithOneBox)
{
    struct File {
        int n;
        const char* plate;
        const char* chassis;
        bool greyed;
    };
    // The table fixes what counts as equal. " Q1 " and "Q1" are duplicates because blanks are
    // trimmed, while "AB123CD" and "ab123cd" differ by case and stay normal. Empty values match
    // nothing. With both a plate pair and a chassis pair, all four rows are grey but only the
    // plate text is shown.
    struct Case {
        const char* what;
        std::vector<File> files;
        const char* box;  // nullptr: no box
    } cases[] = {
        {"distinct", {{1, "P1", "C1", false}, {2, "P2", "C2", false}}, nullptr},
        {"plates", {{1, "P1", "C1", true}, {2, "P1", "C2", true}, {3, "P3", "C3", false}},
         kPlateText},
        {"chassis", {{1, "P1", "C1", true}, {2, "P2", "C1", true}}, kChassisText},
        {"both kinds",
         {{1, "P1", "C1", true}, {2, "P1", "C2", true}, {3, "P3", "C9", true},
          {4, "P4", "C9", true}},
         kPlateText},
        {"three plates", {{1, "P", "1", true}, {2, "P", "2", true}, {3, "P", "3", true}},
         kPlateText},
        {"case and blanks",
         {{1, "AB123CD", "X", false}, {2, "ab123cd", "Y", false}, {3, " Q1 ", "Z1", true},
          {4, "Q1", "Z2", true}},
         kPlateText},
        {"empty values", {{1, "", "", false}, {2, "", "", false}}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new station for each case keeps the files of one case out of the next. The window is
        // declared after it and is therefore destroyed first.
        Station station;
        station.WriteIni(station.Far());
        for (const File& f : c.files)
            WriteAcc(station.Dir(), "DIR_FAR/" + AccName(f.n), "F", f.plate, f.chassis);

        std::unique_ptr<TestMain> main;
        if (c.box) {
            // The macro fails both when the expected box is missing and when a further one
            // appears, so a single expectation also proves that there is just one box.
            wxTEST_DIALOG(main = station.Open(), ExpectBox(c.box, kListingCaption, kErrorBox));
        } else {
            EXPECT_NO_DIALOG(main = station.Open());
        }
        ASSERT_EQ(main->List()->GetItemCount(), static_cast<int>(c.files.size()));
        for (const File& f : c.files)
            EXPECT_EQ(main->Greyed(RowOf(*main, station.FarFile(AccName(f.n)))), f.greyed)
                << "file " << f.n;

        // Every listing reports the duplicates again.
        if (c.box) {
            wxTEST_DIALOG(main->ListAcceptanceFiles(),
                          ExpectBox(c.box, kListingCaption, kErrorBox));
        }
    }
}

TEST(MainWindow, SelectionRuleForExecute)
{
    Station station;
    station.WriteIni(station.Far());
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(1), "F", "SAME", "C1");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(2), "F", "SAME", "C2");
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(3), "F", "OWN", "C3");
    std::unique_ptr<TestMain> main;
    // Any message box is accepted here; its text is checked by the duplicates test.
    wxTEST_DIALOG(main = station.Open(), wxExpectModal<wxMessageDialog>(wxID_OK));

    const long grey = RowOf(*main, station.FarFile(AccName(1)));
    const long normal = RowOf(*main, station.FarFile(AccName(3)));
    ASSERT_TRUE(main->Greyed(grey));
    ASSERT_FALSE(main->Greyed(normal));
    EXPECT_FALSE(main->Exec()->IsEnabled());

    main->Select(normal);
    EXPECT_TRUE(main->Exec()->IsEnabled());
    // Going from an enabled row straight to a grey one shows that Execute is judged again on each
    // selection and does not merely stay enabled after the first good row.
    main->Select(grey);
    EXPECT_FALSE(main->Exec()->IsEnabled());
    main->Select(normal);
    EXPECT_TRUE(main->Exec()->IsEnabled());
    main->Deselect(normal);
    EXPECT_FALSE(main->Exec()->IsEnabled());

    // A listing leaves nothing selected and Execute disabled.
    main->Select(normal);
    // Confirms that Execute is enabled just before the listing, so that finding it disabled
    // afterwards can only be the work of the listing.
    ASSERT_TRUE(main->Exec()->IsEnabled());
    wxTEST_DIALOG(main->ListAcceptanceFiles(), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_FALSE(main->Exec()->IsEnabled());
    EXPECT_EQ(main->List()->GetSelectedItemCount(), 0);
}

TEST(MainWindow, EachListingShowsGreysAndBarsExactlyItsOwnFiles)
{
    // Listings that follow one another as files come and go. The folder's order is the system's,
    // so every row is checked: in each step some row that was grey before holds a file that is
    // no longer, or never was, a duplicate, and rows keep, gain or lose their places beside
    // files that arrive or leave; each must show its own file's texts.
    struct File {
        int n;
        const char* plate;
        const char* chassis;
    };
    // Steps build on the files left by the steps before, so their order matters. For example,
    // after the second step only file 2 remains with plate P1; the third adds file 4 with P1 and
    // file 3 with P3, so 2 and 4 turn grey and 3 does not. Later file 8 brings chassis C3, which
    // file 3 already has, and the box changes to the chassis text.
    struct Step {
        const char* what;
        std::vector<File> add;
        std::vector<int> remove;
        std::set<int> greyed;  // files whose rows are grey afterwards
        const char* box;       // nullptr: no box
    } steps[] = {
        {"a plate pair", {{1, "P1", "C1"}, {2, "P1", "C2"}}, {}, {1, 2}, kPlateText},
        {"one of the pair removed", {}, {1}, {}, nullptr},
        {"a new pair with the one left", {{3, "P3", "C3"}, {4, "P1", "C4"}}, {}, {2, 4},
         kPlateText},
        {"a unique file arrives as one of the pair leaves", {{5, "P5", "C5"}}, {2}, {},
         nullptr},
        {"a new pair elsewhere", {{6, "P6", "C6"}, {7, "P6", "C7"}}, {}, {6, 7}, kPlateText},
        {"a chassis pair as the plate pair leaves", {{8, "P8", "C3"}}, {6, 7}, {3, 8},
         kChassisText},
        {"the chassis pair broken", {}, {8}, {}, nullptr},
        {"a file rewritten with another file's plate", {{4, "P5", "C4"}}, {}, {4, 5}, kPlateText},
    };

    Station station;
    station.WriteIni(station.Far());
    std::unique_ptr<TestMain> main;
    EXPECT_NO_DIALOG(main = station.Open());
    // Mirrors what the folder should hold after each step, and so gives the expected number of
    // rows and their texts.
    std::map<int, File> present;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (int n : step.remove) {
            ASSERT_TRUE(wxRemoveFile(station.FarFile(AccName(n))));
            present.erase(n);
        }
        for (const File& f : step.add) {
            WriteAcc(station.Dir(), "DIR_FAR/" + AccName(f.n), "F", f.plate, f.chassis);
            // Assignment replaces an existing entry, which the last step relies on when it
            // rewrites file 4 with the plate of file 5.
            present[f.n] = f;
        }
        if (step.box) {
            wxTEST_DIALOG(main->ListAcceptanceFiles(),
                          ExpectBox(step.box, kListingCaption, kErrorBox));
        } else {
            EXPECT_NO_DIALOG(main->ListAcceptanceFiles());
        }
        ASSERT_EQ(main->List()->GetItemCount(), static_cast<int>(present.size()));
        for (const auto& [n, file] : present) {
            const long row = RowOf(*main, station.FarFile(AccName(n)));
            ASSERT_NE(row, wxNOT_FOUND) << "file " << n;
            EXPECT_EQ(main->Cell(row, 0).ToStdString(), "F") << "file " << n;
            EXPECT_EQ(main->Cell(row, 1).ToStdString(), file.plate) << "file " << n;
            EXPECT_EQ(main->Cell(row, 2).ToStdString(), file.chassis) << "file " << n;
            const bool greyed = step.greyed.count(n) > 0;
            EXPECT_EQ(main->Greyed(row), greyed) << "file " << n;
            main->Select(row);
            EXPECT_EQ(main->Exec()->IsEnabled(), !greyed) << "Execute on file " << n;
            // Clears the selection so that the next file is judged from the same starting point.
            main->Deselect(row);
        }
    }
}

TEST(MainWindow, MissingFolderShowsBoxAndIsNotWatched)
{
    Station station;
    const wxString missing = station.Dir().File("no/such/folder");
    station.WriteIni(missing);
    std::unique_ptr<TestMain> main;
    wxTEST_DIALOG(main = station.Open(),
                  ExpectBox("Directory \"" + missing +
                                "\" does not exist!\nCorrect \"DIR_FAR\" value in 'ini' file.",
                            "Configuration error", kErrorBox));
    EXPECT_EQ(main->List()->GetItemCount(), 0);
    EXPECT_TRUE(main->Files().empty());
    EXPECT_FALSE(main->Exec()->IsEnabled());

    wxGUIEventLoop loop;
    // The file system watcher needs an active event loop, so one is put in place before the window
    // is asked to create it.
    wxEventLoopActivator active(&loop);
    EXPECT_NO_DIALOG(main->CreateWatcherIfNecessary());
    EXPECT_NE(main->Watcher(), nullptr);  // exists, watches nothing, is not retried

    // Creating the folder and a file later changes nothing until the next start.
    ASSERT_TRUE(wxFileName::Mkdir(missing, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    WriteAcc(station.Dir(), "no/such/folder/" + AccName(1), "F", "P", "C");
    main->CreateWatcherIfNecessary();
    // Pumping gives a notification time to arrive, had the folder been watched after all; without
    // it the unchanged list would prove nothing.
    EXPECT_NO_DIALOG(PumpFor(loop, 400));
    EXPECT_EQ(main->List()->GetItemCount(), 0);
}

TEST(MainWindow, UnreadableAcceptanceFilesGiveEmptyRows)
{
    ToleratedAsserts tolerated;
    Station station;
    station.WriteIni(station.Far());
    // The length is given because the first byte is zero and would otherwise end the string at
    // once. It counts the nine bytes written here plus the terminating zero.
    WriteBytes(station.FarFile(AccName(1)), std::string("\x00\xff\xfe=\x01\n\x80\x81[", 10));
    WriteBytes(station.FarFile(AccName(2)), "");
    // The link has a directory entry but its target does not exist, so the file is found by name
    // and yet cannot be opened.
    ASSERT_EQ(symlink("/nonexistent/target", station.FarFile(AccName(3)).fn_str()), 0);
    WriteAcc(station.Dir(), "DIR_FAR/" + AccName(4), "OK", "P4", "C4");
    // A plain blocking open of a FIFO for reading waits for a writer, so a reader that does this
    // would hang the test while the window is being opened.
    ASSERT_EQ(mkfifo(station.FarFile(AccName(5)).fn_str(), 0644), 0);  // nobody ever writes

    std::unique_ptr<TestMain> main;
    EXPECT_NO_DIALOG(main = station.Open());
    const long ok = RowOf(*main, station.FarFile(AccName(4)));
    ASSERT_NE(ok, wxNOT_FOUND);
    EXPECT_EQ(main->Cell(ok, 0), "OK");
    for (int n : {1, 2, 3, 5}) {
        const long row = RowOf(*main, station.FarFile(AccName(n)));
        if (row == wxNOT_FOUND) {
            ADD_FAILURE() << "file " << n << " not listed";
            continue;
        }
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(main->Cell(row, c), "") << "file " << n;
        EXPECT_FALSE(main->Greyed(row)) << "empty cells are no duplicates";
    }
}

TEST(MainWindow, ManyUnrelatedFilesAreListedWithoutOpeningThem)
{
    Station station;
    station.WriteIni(station.Far());
    const wxString y = YearPrefix();
    // Adding 99 before the remainder steps back one year without going negative: 2026 gives 25,
    // and 2000 gives 99.
    const wxString last = wxString::Format("%02d", (ThisYear() + 99) % 100);
    for (int i = 0; i < 10000; ++i) {
        wxString name;
        // Spreads the 10000 names evenly, 2000 of each kind, and each kind but the last misses the
        // pattern of a pending file in one respect only.
        switch (i % 5) {
        case 0: name = wxString::Format("%s%05d.ACC", y, i); break;        // 7 characters
        case 1: name = wxString::Format("%s%06d.AC2", y, i); break;        // other extension
        case 2: name = wxString::Format("%s%06d.ACC", last, i); break;     // last year
        case 3: name = wxString::Format("%s%06d.FAR", y, i); break;        // results file
        default: name = wxString::Format("note%06d.txt", i); break;
        }
        ASSERT_TRUE(WriteBytes(station.FarFile(name), "x"));
    }
    std::set<std::string> pending;
    for (int n = 1; n <= 3; ++n) {
        WriteAcc(station.Dir(), "DIR_FAR/" + AccName(n), "F", "P" + std::to_string(n),
                 "C" + std::to_string(n));
        pending.insert(AccName(n).ToStdString());
    }

    // Every open of a file in the folder, as the kernel reports it.
    const int fd = inotify_init1(IN_NONBLOCK);
    ASSERT_GE(fd, 0);
    // The watch starts after all files are written, so the test's own opens are not recorded, and
    // before the window opens, so that none of its opens is missed.
    ASSERT_GE(inotify_add_watch(fd, station.Far().fn_str(), IN_OPEN), 0);

    std::unique_ptr<TestMain> main;
    EXPECT_NO_DIALOG(main = station.Open());

    std::set<std::string> opened;
    alignas(inotify_event) char buffer[65536];
    // The descriptor is non-blocking, so once the queue is empty read returns an error and the
    // loop ends instead of waiting for more events.
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + got;) {
            auto* e = reinterpret_cast<inotify_event*>(p);
            // Events about the folder itself, such as opening it to list it, carry no name and are
            // skipped.
            if (e->len > 0)
                opened.insert(e->name);
            // Records vary in size: the name follows the fixed part and len includes its padding.
            // Stepping by the structure alone would land inside the name.
            p += sizeof(inotify_event) + e->len;
        }
    close(fd);

    // Equality works both ways: no unrelated file was opened, and each pending file was.
    EXPECT_EQ(opened, pending);
    ASSERT_EQ(main->List()->GetItemCount(), 3);
    std::set<std::string> listed;
    for (const wxString& path : main->Files())
        listed.insert(wxFileName(path).GetFullName().ToStdString());
    EXPECT_EQ(listed, pending);
}

TEST(MainWindow, AutoStartQueuesOneExecuteOnlyWithOnePendingFile)
{
    struct Case {
        bool autoStart;
        int files;
        int clicks;
    } cases[] = {{true, 1, 1}, {true, 0, 0}, {true, 2, 0}, {false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto " << c.autoStart << ", files " << c.files);
        Station station;
        station.WriteIni(station.Far(), std::string("[Options]\nAutoStartOnSingleRev=") +
                                            (c.autoStart ? "1" : "0") + "\n");
        // Plates and chassis numbers are all different, so that no duplicates box appears and the
        // number of files alone decides.
        for (int n = 1; n <= c.files; ++n)
            WriteAcc(station.Dir(), "DIR_FAR/" + AccName(n), "F",
                     wxString::Format("P%d", n).ToStdString(), "C" + std::to_string(n));
        std::unique_ptr<TestMain> main = station.Open();
        EXPECT_EQ(main->ExecClicks(), 0) << "queued, not run inside the constructor";
        // Execute stays disabled even where a click is queued, because nothing is selected; the
        // automatic start does not depend on the state of the button.
        EXPECT_FALSE(main->Exec()->IsEnabled());
        // Delivers the queued click by hand, as no event loop is running in this test.
        wxTheApp->ProcessPendingEvents();
        EXPECT_EQ(main->ExecClicks(), c.clicks);
    }
}

}  // namespace
