/*
 * Checks what validation writes to the wxWidgets log: verbose records under one component, and no
 * record at all for malformed files while verbose is off. A capturing target replaces the active
 * log for its own lifetime, a helper writes bytes to a temporary file and validates them, and the
 * tests then go through the records. The target has to exist before the helper runs, or the
 * records go elsewhere.
 */
#include <gtest/gtest.h>
#include <vector>
#include <wx/log.h>

#include "acceptance/ACCManager.h"
#include "support/acceptance_fixture.h"
#include "support/test_support.h"

using acceptance_testing::AcceptanceFile;
using acceptance_testing::Vehicle;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

struct Record {
    wxLogLevel level;
    wxString component;
    wxString text;
};

// Collects every record while it is the active target.
class CapturingLog : public wxLog {
public:
    CapturingLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~CapturingLog() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<Record> records;

protected:
    // Overridden at record level because the component arrives here together with the level and
    // the text.
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo& info) override
    {
        records.push_back({level, info.component, text});
    }

private:
    wxLog* m_previous;
};

wxString ValidateFile(const std::string& bytes)
{
    TempDir dir;
    const wxString path = dir.File("26000001.ACC");
    EXPECT_TRUE(WriteBytes(path, bytes));
    ACCManager manager(path);
    wxString error;
    manager.Validate(error);
    return error;
}

TEST(AcceptanceLog, VerboseRecordsUnderTheValidatorComponent)
{
    CapturingLog log;
    wxLog::SetVerbose(true);
    AcceptanceFile file(Vehicle::Light);
    file.Append("[Vis_Sterzo]");
    EXPECT_EQ(ValidateFile(file.Bytes()).Left(19), "Duplicated section ");
    // Verbose is a global switch of wxLog; it goes off before the ASSERT below, which could leave
    // the test early.
    wxLog::SetVerbose(false);
    wxLog::FlushActive();

    ASSERT_FALSE(log.records.empty());
    int sections = 0, duplicates = 0;
    for (const Record& record : log.records) {
        EXPECT_EQ(record.component, "ACCMANAGER/VALIDATE") << record.text;
        EXPECT_EQ(record.level, wxLOG_Info) << record.text;
        sections += record.text.Contains("[Vis_Sterzo] trovata");
        duplicates += record.text.Contains("[Vis_Sterzo] duplicata");
    }
    EXPECT_EQ(sections, 1);
    EXPECT_EQ(duplicates, 1);
}

TEST(AcceptanceLog, NothingReachesTheUserOnBadFiles)
{
    // The framework's INI reader complains loudly about such text; none of it may surface.
    CapturingLog log;
    // The explicit length keeps the NULs: FF FE, then '[' and 'x' in UTF-16LE, a header that is
    // not closed.
    ValidateFile(std::string("\xFF\xFE[\0x\0", 6));
    ValidateFile("[IdentificazioneProtocollo\n=x\n[a]]\nkey\n\"\n[..]\n");
    ValidateFile(std::string("[IdentificazioneProtocollo]\nVersione=1\0\n", 40));
    wxLog::FlushActive();
    for (const Record& record : log.records)
        ADD_FAILURE() << "logged: " << record.text;
}

}  // namespace
