// tavo-tester-sim: a simulated headlight tester behind a symlink, until interrupted. It plays
// whole overhauls: identification, start, measuring rounds, then signed results or the chosen
// failure. `tavo-tester-sim --help` lists the options.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tester_simulator.h"

namespace {

const char* const kName = "tavo-tester-sim";

// Ranges and defaults are repeated here as plain text; the checks and initial values in main must
// be changed together with them.
const char* const kHelp =
    "usage: tavo-tester-sim --link <path> [options]\n"
    "A simulated headlight tester on a pseudo-terminal linked at <path>, answering until\n"
    "interrupted (SIGINT, SIGTERM, SIGHUP); the link is removed on exit. A second simulator on\n"
    "the same link is refused.\n"
    "\n"
    "  --link <path>         where to link the line, e.g. demo/ports/COM1 (required)\n"
    "  --keys <folder>       folder of tester.xml, the values shared with the program\n"
    "                        (default: keys/ beside the link's folder, demo/keys for\n"
    "                        demo/ports/COM1)\n"
    "  --address <1-255>     the tester's device address (default 1)\n"
    "  --protocol <100|200>  protocol version in the identification (default 100)\n"
    "  --expiry <ddmmyyyy>   calibration expiry date (default one year from today)\n"
    "  --manufacturer <text> manufacturer in the identification, taken as it is, control\n"
    "                        characters included, e.g. $'PEER OPTICS\\r\\nEsito=R' in bash\n"
    "                        (default \"Simulated Optics\")\n"
    "  --start-status <0-9>  answer to a well-formed start: 0 accepts, 1 busy, 3 overhaul\n"
    "                        already underway, 7 bad data (default 0; a malformed vehicle\n"
    "                        record always gets 7)\n"
    "  --rounds <0-10000>    \"still measuring\" answers before the final one (default 3)\n"
    "  --final <answer>      the final answer: results (signed results measured on the\n"
    "                        vehicle of the start), forged (the same with a signature made\n"
    "                        without the shared key), or ER<digit>, e.g. ER3: overhaul aborted\n"
    "                        at the tester (default results)\n"
    "  --pace                reply at the line's real speed, 9600 baud (default off)\n"
    "  --help                this text\n"
    "\n"
    "Each frame is logged on standard output; frames the tester ignores (another address, a\n"
    "wrong CRC or device class) on standard error.\n";

// Returns the exit code 2 for a wrong command line, so that main can write "return Refuse(...)".
// Failures after the options were accepted exit with 1.
int Refuse(const std::string& message)
{
    std::fprintf(stderr, "%s: %s (see --help)\n", kName, message.c_str());
    return 2;
}

// A whole decimal number from low to high; no sign, no blanks.
bool ReadNumber(const std::string& text, long low, long high, long& value)
{
    // Nine digits at most keep the value within a 32-bit long, so strtol cannot overflow. Leading
    // zeros are accepted: "007" is 7.
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    // The value is stored even when it is out of range; text that is not a number leaves it
    // untouched.
    value = std::strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// Eight digits ddmmyyyy of a real calendar date.
bool IsDate(const std::string& text)
{
    // The number itself is not used: the call only proves that all eight characters are digits, so
    // std::stoi below cannot throw.
    long whole;
    if (text.size() != 8 || !ReadNumber(text, 0, 99999999, whole))
        return false;
    const int day = std::stoi(text.substr(0, 2));
    const int month = std::stoi(text.substr(2, 2));
    const int year = std::stoi(text.substr(4, 4));
    // The month is checked before it serves as an index into days.
    if (month < 1 || month > 12 || day < 1 || year < 1)
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // 29022024 passes, since 2024 is a leap year and February gets 28 + 1 days. 29022100 is
    // refused: 2100 divides by 100 but not by 400.
    return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Control bytes of a frame, readable: ETB as "|", RS as "^".
std::string Readable(const std::string& bytes)
{
    std::string text;
    for (char c : bytes) {
        // ETB and RS are tested before the general range, which would turn both into dots. Bytes
        // from 0x80 up are kept; without the cast a signed char would make them negative and so
        // less than 0x20.
        if (c == 0x17)
            text += '|';
        else if (c == 0x1E)
            text += '^';
        else if (static_cast<unsigned char>(c) < 0x20)
            text += '.';
        else
            text += c;
    }
    return text;
}

// The keys folder beside the link's folder: demo/keys for demo/ports/COM1.
std::string DefaultKeys(const std::string& link)
{
    // demo/ports/COM1 gives the folder demo/ports, whose parent is demo, hence demo/keys. With
    // ports/COM1 the folder has no slash and the result is ./keys; a bare COM1 lies in the current
    // folder, so its keys are in ../keys.
    const size_t slash = link.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : link.substr(0, slash);
    const size_t up = folder.rfind('/');
    if (folder == ".")
        return "../keys";
    return (up == std::string::npos ? std::string(".") : folder.substr(0, up)) + "/keys";
}

}  // namespace

// Reads the options, loads the shared values, configures the simulator and then only waits for a
// signal, while the simulator answers on its own thread.
int main(int argc, char** argv)
{
    std::string link, keysFolder;
    testersim::Identity identity;
    // These initial values are the defaults. They are long because ReadNumber stores its result
    // through a reference to long.
    long address = 1, startStatus = 0, rounds = 3;
    std::string final = "results";
    bool pace = false;

    // Options are handled from left to right: the first wrong one ends the run, --help acts once
    // it is reached, and a repeated option keeps its last value.
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (option == "--pace") {
            pace = true;
            continue;
        }
        // An option that takes a value must be in this list and in the chain below; one missing
        // here is refused as unknown.
        static const char* const valued[] = {"--link",         "--keys",   "--address",
                                             "--protocol",     "--expiry", "--start-status",
                                             "--rounds",       "--final",  "--manufacturer"};
        bool known = false;
        for (const char* name : valued)
            known = known || option == name;
        if (!known)
            return Refuse("unknown option '" + option + "'");
        if (i + 1 >= argc)
            return Refuse(option + " needs a value");
        // The increment steps over the value, so the loop goes on with the next option.
        const std::string value = argv[++i];
        const auto invalid = [&](const std::string& what) {
            return Refuse(option + ": '" + value + "' is not " + what);
        };
        if (option == "--link") {
            link = value;
        } else if (option == "--keys") {
            keysFolder = value;
        } else if (option == "--address") {
            if (!ReadNumber(value, 1, 255, address))
                return invalid("an address from 1 to 255");
        } else if (option == "--protocol") {
            if (value != "100" && value != "200")
                return invalid("100 or 200");
            identity.protocol = value;
        } else if (option == "--expiry") {
            if (!IsDate(value))
                return invalid("a real date ddmmyyyy");
            identity.expiry = value;
        } else if (option == "--manufacturer") {
            identity.manufacturer = value;
        } else if (option == "--start-status") {
            if (!ReadNumber(value, 0, 9, startStatus))
                return invalid("a digit from 0 to 9");
        } else if (option == "--rounds") {
            if (!ReadNumber(value, 0, 10000, rounds))
                return invalid("a number of rounds from 0 to 10000");
        } else if (option == "--final") {
            // The length is tested first, so value[2] exists when it is read. ER3 passes; ER and
            // ER12 do not.
            const bool status = value.size() == 3 && value.compare(0, 2, "ER") == 0 &&
                                value[2] >= '0' && value[2] <= '9';
            if (value != "results" && value != "forged" && !status)
                return invalid("results, forged or ER<digit>");
            final = value;
        }
    }
    // The link is checked after the loop because options may come in any order, and the default
    // keys folder is derived from it.
    if (link.empty())
        return Refuse("--link <path> is required");
    if (keysFolder.empty())
        keysFolder = DefaultKeys(link);

    testersim::SharedKeys keys;
    if (!testersim::LoadSharedKeys(keysFolder, keys)) {
        std::fprintf(stderr, "%s: cannot read the shared values from %s/tester.xml\n", kName,
                     keysFolder.c_str());
        return 1;
    }

    // Signals are taken by sigwait below, never by the simulator's thread.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    // A new thread inherits the signal mask, so this must come before StartAt. A signal that
    // arrives during the set-up stays pending until sigwait takes it.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // Into a pipe or file, standard output would otherwise be fully buffered and log lines would
    // appear late. The mode has to be set before the first output to the stream.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    testersim::TesterSimulator tester;
    tester.SetAddress(static_cast<unsigned>(address));
    tester.SetIdentity(identity);
    tester.SetKeys(keys);
    tester.SetStartStatus(static_cast<int>(startStatus));
    tester.SetMeasuringRounds(static_cast<int>(rounds));
    // The two named answers become signed results, genuine or forged; what remains is an ER code,
    // already checked above, and is passed on as text.
    if (final == "results")
        tester.SetFinal(testersim::FinalAnswer::Results());
    else if (final == "forged")
        tester.SetFinal(testersim::FinalAnswer::Results(
            std::nullopt, testersim::FinalAnswer::Signature::Forged));
    else
        tester.SetFinalAnswer(final);
    tester.SetPacing(pace);
    // Frames that were not accepted are sorted by address. With address 1, a frame for 007 is
    // reported as meant for another tester, while one for 001 or 000 must have failed on its CRC
    // or device class. The number in "to" is read only after ReadNumber succeeded.
    tester.SetFrameLog([address](const testersim::ReceivedFrame& frame) {
        long to = -1;
        if (frame.accepted) {
            std::printf("%s -> %s\n", Readable(frame.data).c_str(),
                        frame.reply.empty() ? "(no reply)" : Readable(frame.reply).c_str());
        } else if (!ReadNumber(frame.address, 0, 999, to) || (to != 0 && to != address)) {
            std::fprintf(stderr, "ignored a frame for address %s: %s\n",
                         Readable(frame.address).c_str(), Readable(frame.wire).c_str());
        } else {
            std::fprintf(stderr, "ignored a frame with a wrong CRC or device class: %s\n",
                         Readable(frame.wire).c_str());
        }
    });

    // After a failed start the probe tries to claim the link, to tell a link held elsewhere from
    // one that could not be made. Its destructor gives the claim back on return.
    if (!tester.StartAt(link)) {
        testersim::PortClaim probe;
        if (!probe.ClaimLink(link))
            std::fprintf(stderr, "%s: another simulator holds %s\n", kName, link.c_str());
        else
            std::fprintf(stderr, "%s: cannot link %s to a new pseudo-terminal\n", kName,
                         link.c_str());
        return 1;
    }
    std::printf("tester on %s, linked as %s\n", tester.DevicePath().c_str(), link.c_str());
    int received = 0;
    // The main thread sleeps here until one of the three blocked signals arrives; whichever it is,
    // the simulator is stopped and the exit code is 0.
    sigwait(&signals, &received);
    tester.Stop();
    return 0;
}
