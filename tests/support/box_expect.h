#pragma once
// Message-box expectations for wxTEST_DIALOG that check what the box says, not only that one
// appeared; and a hook that fails (instead of hanging) on a box nobody expected.

#include <functional>
#include <gtest/gtest.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

namespace app_testing {

// The styles of the two kinds of box that only inform: an error and a warning, each with OK.
constexpr long kErrorBox = wxOK | wxICON_ERROR;
constexpr long kWarningBox = wxOK | wxICON_EXCLAMATION;

class ExpectBox : public wxExpectModalBase<wxMessageDialog, ExpectBox> {
public:
    // style: the icon and button flags the box must carry (for example wxOK | wxICON_ERROR).
    ExpectBox(const wxString& message, const wxString& caption, long style,
              int answer = wxID_OK)
        : m_message(message), m_caption(caption), m_style(style), m_answer(answer)
    {
    }
    // The window the box must belong to (boxes have none unless said so).
    ExpectBox Owner(wxWindow* owner) const
    {
        ExpectBox e(*this);
        e.m_owner = owner;
        return e;
    }
    ExpectBox Extended(const wxString& text) const
    {
        ExpectBox e(*this);
        e.m_extended = text;
        e.m_checkExtended = true;
        return e;
    }
    // What happens while the box is up, before it is answered: a real box runs a loop of its
    // own, in which files change and events arrive.
    ExpectBox Meanwhile(std::function<void()> meanwhile) const
    {
        ExpectBox e(*this);
        e.m_meanwhile = std::move(meanwhile);
        return e;
    }

protected:
    int OnInvoked(wxMessageDialog* dlg) const override
    {
        EXPECT_EQ(dlg->GetMessage(), m_message);
        EXPECT_EQ(dlg->GetTitle(), m_caption);
        const long kinds = wxOK | wxCANCEL | wxYES_NO | wxNO_DEFAULT | wxICON_MASK;
        EXPECT_EQ(dlg->GetMessageDialogStyle() & kinds, m_style & kinds)
            << "style of box \"" << m_message << "\"";
        EXPECT_EQ(dlg->GetParent(), m_owner) << "owner of box \"" << m_message << "\"";
        if (m_checkExtended) {
            EXPECT_EQ(dlg->GetExtendedMessage(), m_extended);
        }
        if (m_meanwhile)
            m_meanwhile();
        return m_answer;
    }
    wxString GetDefaultDescription() const override
    {
        return "message box \"" + m_message + "\"";
    }

private:
    wxString m_message, m_caption, m_extended;
    long m_style;
    int m_answer;
    wxWindow* m_owner = nullptr;
    bool m_checkExtended = false;
    std::function<void()> m_meanwhile;
};

// A dialog of type T answered with `answer` once `meanwhile` has run: what happens while the
// dialog is open (a file removed under it, bytes arriving on the line).
template <class T>
class ExpectModalThen : public wxExpectModalBase<T, ExpectModalThen<T>> {
public:
    ExpectModalThen(int answer, std::function<void()> meanwhile)
        : m_answer(answer), m_meanwhile(std::move(meanwhile))
    {
    }

protected:
    int OnInvoked(T*) const override
    {
        m_meanwhile();
        return m_answer;
    }

private:
    int m_answer;
    std::function<void()> m_meanwhile;
};

// The question of Abort (and of every other way to abort an overhaul) answered with `answer`;
// `asked` records that it came, for a test whose key press may bring it or not.
class AbortQuestion : public ExpectBox {
public:
    AbortQuestion(int answer, bool& asked)
        : ExpectBox("Are you sure you want to abort the overhaul?\nThe data acquired will be lost!",
                    "Overhaul abort", wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, answer),
          m_asked(&asked)
    {
    }

protected:
    int OnInvoked(wxMessageDialog* box) const override
    {
        *m_asked = true;
        return ExpectBox::OnInvoked(box);
    }

private:
    bool* m_asked;
};

// Reports an unexpected box as a failure and dismisses it, so the run goes on.
class StrictModalHook : public wxTestingModalHook {
public:
    using wxTestingModalHook::wxTestingModalHook;

protected:
    int Enter(wxDialog* dlg) override
    {
        const int answer = wxTestingModalHook::Enter(dlg);
        return answer == wxID_NONE ? wxID_CANCEL : answer;
    }
};

}  // namespace app_testing

#undef wxTEST_DIALOG_HOOK_CLASS
#define wxTEST_DIALOG_HOOK_CLASS app_testing::StrictModalHook

// Runs code and fails the test if any modal dialog opens meanwhile.
#define EXPECT_NO_DIALOG(code)                                                          \
    {                                                                                   \
        app_testing::StrictModalHook wx_hook(__FILE__, __LINE__, __WXFUNCTION__);       \
        code;                                                                           \
    }
