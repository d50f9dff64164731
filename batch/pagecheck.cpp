// The browser page's entries to the engine, so that the page restates none
// of its rules: the batch's row checker (a header line and a row in CSV in,
// the batch's refusal message out, "" when the batch would model the row);
// the batch's verdict on a sampling option (--samples, --seed); the model
// dialogue's answers for a row, built by the batch's own row rules and
// handed to the dialogue as whole answers, with the command-line options
// its run takes (the screening); the option menus (entries, values, labels,
// start-up values, the screening's among them); the HR diagram's class
// palette; each draw's progress reported to the page; and the records of a
// CSV text read by the batch's own reader.
// Lists come back as JSON text. Only the WebAssembly build exports them;
// elsewhere this file is empty.
#ifdef __EMSCRIPTEN__
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "batch/batch.h"
#include "batch/batch_private.h"
#include "batch/engine.h"
#include "batch/hr_private.h"
#include "batch/menus_private.h"
#include "batch/samples_private.h"
#include "state/input.h"
#include "state/state.h"

namespace {

// text as a JSON string.
std::string json(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
            out += escaped;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

std::string jsonlist(const std::vector<std::string>& items)
{
    std::string out = "[";
    for (size_t k = 0; k < items.size(); k++)
        out += (k ? "," : "") + items[k];
    return out + "]";
}

// The weak-screening factors by the names --screening takes, in the order
// of the program's setting (0, 1), with the density unit each puts in
// Salpeter's exponent, for the page's menu.
const optionchoice screenings[] = {
    {0, "specified (\u03c1 in kg/m\u00b3)"},
    {1, "salpeter (\u03c1 in g/cm\u00b3)"},
};
const char* const screeningnames[] = {"specified", "salpeter"};

// The start-up screening, taken at the first call (before a model).
int startscreening()
{
    static const int start = screeningoption;
    return start;
}

// The settings' value of key ("key=value" lines), "" when not given.
std::string setting(const std::string& settings, const std::string& key)
{
    std::string value;
    size_t at = 0;
    while (at < settings.size()) {
        size_t end = settings.find('\n', at);
        if (end == std::string::npos)
            end = settings.size();
        if (settings.compare(at, key.size() + 1, key + "=") == 0)
            value = settings.substr(at + key.size() + 1, end - at - key.size() - 1);
        at = end + 1;
    }
    return value;
}

// The options of the settings that only the command line takes (the
// screening has no console menu entry): appended to args as the batch reads
// them where they differ from the start-up value. Returns "" or the batch's
// own refusal of the value.
std::string commandlineonly(const std::string& settings, std::vector<std::string>& args)
{
    std::string screening = setting(settings, "screening");
    if (screening.empty())
        return "";
    engineoptions o;
    std::string why = engineset(o, "--screening", screening);
    if (why.empty() && screeningchoice(screening.c_str()) != startscreening()) {
        args.push_back("--screening");
        args.push_back(screening);
    }
    return why;
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_checkrow(const char* csv)
{
    static std::string message;
    message = batchrowcheck(csv);
    return message.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_checksampling(const char* option, const char* text)
{
    static std::string message;
    samplesetup s;
    message = samplingoption(option, text, s);
    return message.c_str();
}

// The batch's verdict on option menu values ("key=value" lines): "" or the
// message the batch gives such a value of its option.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_checkoptions(const char* settings)
{
    static std::string message;
    std::vector<std::string> unused;
    message = optionanswers(settings, unused);
    if (message.empty())
        message = commandlineonly(settings, unused);
    return message.c_str();
}

// The console program's answers for one star: the option menus of settings
// ("key=value" lines) where they differ from the start-up values, menu
// entry 2 and the row's answers as the batch gives them to the dialogue,
// then "1" (the luminosity check's question when it asks, else the new-run
// question) and "18" twice (whichever question is left, then the menu's
// exit). The answers are also put in place as the dialogue's input, whole
// (a name may hold blanks), for a main() run next in this instance, whose
// command line takes "arguments" (the screening, where changed) as well.
// Returns {"refusal": TEXT, "answers": [...], "arguments": [...]}; a refused
// star has neither.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_dialogue(const char* csv, const char* settings)
{
    static std::string out;
    static std::vector<std::string> dialogue;
    dialogue.clear();
    std::vector<std::string> row, args;
    // The options first, as the batch reads its command line before a row.
    std::string refusal = optionanswers(settings, dialogue);
    if (refusal.empty())
        refusal = commandlineonly(settings, args);
    if (refusal.empty())
        refusal = batchrowanswers(csv, row);
    if (refusal.empty() && row.size() >= 2) {
        dialogue.push_back("2");
        dialogue.insert(dialogue.end(), row.begin(), row.end() - 2);
        dialogue.insert(dialogue.end(), {"1", "18", "18"});
        answersfrom(&dialogue);
    } else {
        dialogue.clear();
        args.clear();
    }
    std::vector<std::string> items, arguments;
    for (const std::string& a : dialogue)
        items.push_back(json(a));
    for (const std::string& a : args)
        arguments.push_back(json(a));
    out = "{\"refusal\":" + json(refusal) + ",\"answers\":" + jsonlist(items) +
          ",\"arguments\":" + jsonlist(arguments) + "}";
    return out.c_str();
}

// The draws' progress goes to the instance's onDraw(done, total), when the
// page gave one.
EM_JS(void, drawnjs, (long done, long total), {
    if (Module['onDraw'])
        Module['onDraw'](done, total);
});

extern "C" EMSCRIPTEN_KEEPALIVE void pelor_drawprogress()
{
    sampleprogress = drawnjs;
}

// The option menus: [{"key", "flag", "entry", "title", "initial",
// "choices": [{"value", "label"}]}], initial being the start-up value; the
// console's menus, then the screening (entry 0: the command line's alone,
// its values the names --screening takes).
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_menus()
{
    static std::string out;
    std::vector<std::string> menus;
    for (const optionmenu& m : optionmenus()) {
        std::vector<std::string> choices;
        for (const optionchoice& c : m.choices)
            choices.push_back("{\"value\":" + json(std::to_string(c.value)) + ",\"label\":" + json(c.label) + "}");
        menus.push_back("{\"key\":" + json(m.key) + ",\"flag\":" + json(m.flag) +
                        ",\"entry\":" + std::to_string(m.entry) + ",\"title\":" + json(m.title) +
                        ",\"initial\":" + json(std::to_string(*m.setting)) + ",\"choices\":" + jsonlist(choices) + "}");
    }
    std::vector<std::string> choices;
    for (const optionchoice& c : screenings)
        choices.push_back("{\"value\":" + json(screeningnames[c.value]) + ",\"label\":" + json(c.label) + "}");
    menus.push_back("{\"key\":\"screening\",\"flag\":\"--screening\",\"entry\":0,\"title\":" +
                    json("Screening of the reaction rates") + ",\"initial\":" +
                    json(screeningnames[startscreening()]) + ",\"choices\":" + jsonlist(choices) + "}");
    out = jsonlist(menus);
    return out.c_str();
}

// The HR diagram's colours by class: [{"key", "label", "colour"}], the key
// the class (I ... VII, ZAMS) or "" for a star whose class was not given.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_palette()
{
    static std::string out;
    static const char* const keys[] = {"I", "II", "III", "IV", "V", "ZAMS", "VI", "VII", ""};
    std::vector<std::string> items;
    std::vector<std::pair<std::string, std::string>> palette = hrpalette();
    for (size_t k = 0; k < palette.size() && k < sizeof keys / sizeof keys[0]; k++)
        items.push_back("{\"key\":" + json(keys[k]) + ",\"label\":" + json(palette[k].first) +
                        ",\"colour\":" + json(palette[k].second) + "}");
    out = jsonlist(items);
    return out.c_str();
}
// The words of the flags column and what each means: [{"word", "meaning"}],
// in the order the column writes them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_flags()
{
    static std::string out;
    std::vector<std::string> items;
    for (const flagmeta& f : outputflags())
        items.push_back("{\"word\":" + json(f.word) + ",\"meaning\":" + json(f.meaning) + "}");
    out = jsonlist(items);
    return out.c_str();
}

// The records of a CSV text (a summary row, a profile table, a result
// header) as the batch's reader reads them: a JSON list of lists of fields,
// blank lines skipped.
extern "C" EMSCRIPTEN_KEEPALIVE const char* pelor_csvrecords(const char* text)
{
    static std::string out;
    std::vector<std::string> rows;
    size_t size = std::strlen(text);
    FILE* in = size > 0 ? fmemopen(const_cast<char*>(text), size, "r") : nullptr;
    if (in != nullptr) {
        char delimiter = csvdelimiter;
        csvdelimiter = ',';
        csvrecord rec;
        for (bool first = true; csvread(in, rec, first); first = false) {
            std::vector<std::string> fields;
            for (const std::string& f : rec.fields)
                fields.push_back(json(f));
            rows.push_back(jsonlist(fields));
        }
        csvdelimiter = delimiter;
        std::fclose(in);
    }
    out = jsonlist(rows);
    return out.c_str();
}

#endif
