/*
 * Turns JSON or a list of mode names into an AdNetworkSettings. LoadAdNetworkSettings reads a
 * file, parses it and hands the result to ParseAdNetworkSettings, which looks up each key in the
 * table from Readers() and lets the reader found there check and store the value. A reader that
 * refuses a value leaves the field alone and explains itself in `why`, so one bad entry costs that
 * entry and no other. ApplyAdNetworkModes bypasses the table and sets fields directly on whatever
 * settings it is given.
 */
#include "engine/services/AdNetworkSettings.h"

#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "engine/content/JsonReader.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"

namespace engine::services {

namespace {

using Reader = std::function<bool(const Json&, AdNetworkSettings&, std::string&)>;

// Makes a reader for one field: the member pointer is captured, so the same check serves all the
// delays and durations. Zero is accepted; negative, infinite and NaN values are not.
Reader Seconds(double AdNetworkSettings::*field) {
    return [field](const Json& v, AdNetworkSettings& s, std::string& why) {
        // The type test has to come first, because short-circuiting keeps get<double>() from
        // running on a string or null, where it would throw.
        if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0) {
            why = "needs a number of seconds, 0 or more";
            return false;
        }
        s.*field = v.get<double>();
        return true;
    };
}
Reader Flag(bool AdNetworkSettings::*field) {
    return [field](const Json& v, AdNetworkSettings& s, std::string& why) {
        if (!v.is_boolean()) {
            why = "needs true or false";
            return false;
        }
        s.*field = v.get<bool>();
        return true;
    };
}
Reader Text(std::string AdNetworkSettings::*field) {
    return [field](const Json& v, AdNetworkSettings& s, std::string& why) {
        if (!v.is_string()) {
            why = "needs a string";
            return false;
        }
        s.*field = v.get<std::string>();
        return true;
    };
}

// Built once, on the first call, and shared afterwards. A new setting needs an entry here, or
// ParseAdNetworkSettings reports its key as unknown.
const std::map<std::string, Reader, std::less<>>& Readers() {
    static const std::map<std::string, Reader, std::less<>> readers = {
        {"init_delay", Seconds(&AdNetworkSettings::initDelay)},
        {"init_never", Flag(&AdNetworkSettings::initNever)},
        {"consent",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             // A plain boolean is shorthand for the two definite answers; Unknown can be had only
             // through the string form.
             if (v.is_boolean()) {
                 s.consent = v.get<bool>() ? ConsentDialogState::Applies : ConsentDialogState::DoesNotApply;
                 return true;
             }
             // An unmatched word is cleared, so an empty `t` means "no match" and control falls
             // through to the message below. "applies" stays non-empty and returns true, while
             // "yes" is emptied and refused, as is any other spelling or letter case.
             if (v.is_string()) {
                 std::string t = v.get<std::string>();
                 if (t == "applies")
                     s.consent = ConsentDialogState::Applies;
                 else if (t == "does_not_apply")
                     s.consent = ConsentDialogState::DoesNotApply;
                 else if (t == "unknown")
                     s.consent = ConsentDialogState::Unknown;
                 else
                     t.clear();
                 if (!t.empty()) return true;
             }
             why = "needs \"applies\", \"does_not_apply\", \"unknown\" or true/false";
             return false;
         }},
        {"country", Text(&AdNetworkSettings::countryCode)},
        {"load_delay", Seconds(&AdNetworkSettings::loadDelay)},
        {"fill_rate",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             // The range test is written as a negated "inside" so that NaN, which fails both
             // comparisons, is refused too. Both ends count as valid: 0 and 1 pass, 1.01 does not.
             if (!v.is_number() || !(v.get<double>() >= 0.0 && v.get<double>() <= 1.0)) {
                 why = "needs a number from 0 to 1";
                 return false;
             }
             s.fillRate = v.get<float>();
             return true;
         }},
        {"load_fail", Flag(&AdNetworkSettings::loadFail)},
        {"show_delay", Seconds(&AdNetworkSettings::showDelay)},
        {"show_fail", Flag(&AdNetworkSettings::showFail)},
        {"never_close", Flag(&AdNetworkSettings::neverClose)},
        {"close_button_delay", Seconds(&AdNetworkSettings::closeButtonDelay)},
        {"rewarded_duration", Seconds(&AdNetworkSettings::rewardedDuration)},
        {"rewarded_skippable", Flag(&AdNetworkSettings::rewardedSkippable)},
        {"reward_amount",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             int amount = 0;
             // The integer test turns away 2.5 and also 2.0, since both are stored as floating
             // point. The number goes into a local first, so a failed conversion leaves
             // rewardAmount as it was, and whatever JsonGetNumber put in `why` is replaced by the
             // message with the range.
             if (!v.is_number_integer() || !JsonGetNumber(v, amount, why)) {
                 why = "needs a whole number from " + std::to_string(std::numeric_limits<int>::min()) +
                       " to " + std::to_string(std::numeric_limits<int>::max());
                 return false;
             }
             s.rewardAmount = amount;
             return true;
         }},
        {"reward_label", Text(&AdNetworkSettings::rewardLabel)},
        {"auto_close", Seconds(&AdNetworkSettings::autoClose)},
        {"banner_delay", Seconds(&AdNetworkSettings::bannerDelay)},
        {"banner_fail", Flag(&AdNetworkSettings::bannerFail)},
        {"banner_retry", Seconds(&AdNetworkSettings::bannerRetry)},
        {"seed",
         [](const Json& v, AdNetworkSettings& s, std::string& why) {
             uint32_t seed = 0;
             // Only floating-point values are stopped here, 7.0 included; the remaining checks are
             // left to JsonGetNumber, which has to fit the value into a uint32_t.
             if (v.is_number_float() || !JsonGetNumber(v, seed, why)) {
                 why =
                     "needs a whole number from 0 to " + std::to_string(std::numeric_limits<uint32_t>::max());
                 return false;
             }
             s.seed = seed;
             return true;
         }},
    };
    return readers;
}

}  // namespace

// The result tells only whether `json` was an object. It is true even when entries were refused,
// so a caller has to look at `errors` as well. Messages are appended, and fields whose keys are
// absent keep what `out` held before the call.
bool ParseAdNetworkSettings(const Json& json, AdNetworkSettings& out, std::vector<std::string>& errors) {
    if (!json.is_object()) {
        errors.push_back("the settings must be a JSON object");
        return false;
    }
    for (auto& [key, value] : json.items()) {
        auto it = Readers().find(key);
        // An unknown key is noted and skipped, so a misspelt name does not stop the settings after
        // it from being read.
        if (it == Readers().end()) {
            errors.push_back("unknown setting \"" + key + "\"");
            continue;
        }
        std::string why;
        // The reader supplies the middle of the sentence: a fill_rate of 2 is reported as
        // "fill_rate" needs a number from 0 to 1, got, followed by DescribeJson's account of the
        // value.
        if (!it->second(value, out, why))
            errors.push_back("\"" + key + "\" " + why + ", got " + DescribeJson(value));
    }
    return true;
}

// Hands back usable settings in every case; failures show up in the log and not in the return
// value.
AdNetworkSettings LoadAdNetworkSettings(const std::filesystem::path& file, bool mustExist) {
    AdNetworkSettings settings;
    auto text = ReadFile(file);
    if (!text) {
        if (mustExist) LogError("Advertising settings {0} cannot be read; using the defaults", file.string());
        return settings;
    }
    Json json;
    std::string why;
    if (!ParseJson(*text, json, why)) {
        LogError("Advertising settings {0} are not valid JSON ({1}); using the defaults", file.string(), why);
        return settings;
    }
    std::vector<std::string> errors;
    // The result can be ignored: a root that is not an object also leaves a line in `errors`, and
    // the loop below logs it.
    ParseAdNetworkSettings(json, settings, errors);
    for (auto& e : errors) LogError("Advertising settings {0}: {1}", file.string(), e);
    LogInfo("Advertising settings read from {0}", file.string());
    return settings;
}

// Cuts the list at commas and trims spaces, though not tabs, around each name. For "load_fail,
// no_fill" the first comma is at 9, so the second name starts at 10 and loses its leading space.
// Empty names are skipped, which lets "", "a,,b" style gaps and a trailing comma pass without an
// error.
bool ApplyAdNetworkModes(std::string_view modes, AdNetworkSettings& settings, std::string& error) {
    size_t start = 0;
    // `start` may equal the size, where substr still gives an empty name; one past it substr would
    // throw, and that is where the loop ends.
    while (start <= modes.size()) {
        size_t end = modes.find(',', start);
        if (end == std::string_view::npos) end = modes.size();
        std::string_view name = modes.substr(start, end - start);
        while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        // Modes only switch behaviour on, so they can be laid over settings read from a file.
        // auto_close respects a time already chosen: 2.5 stays 2.5, and 0 becomes 6 seconds.
        if (name == "load_fail")
            settings.loadFail = true;
        else if (name == "show_fail")
            settings.showFail = true;
        else if (name == "init_never")
            settings.initNever = true;
        else if (name == "never_close")
            settings.neverClose = true;
        else if (name == "no_fill")
            settings.fillRate = 0.0f;
        else if (name == "consent")
            settings.consent = ConsentDialogState::Applies;
        else if (name == "auto_close")
            settings.autoClose = settings.autoClose > 0 ? settings.autoClose : 6.0;
        else if (name == "banner_fail")
            settings.bannerFail = true;
        else if (!name.empty()) {
            // The names listed in this message are typed by hand and have to be kept in step with
            // the chain above.
            error = "unknown advertising mode \"" + std::string(name) +
                    "\" (known: load_fail, show_fail, init_never, never_close, no_fill, consent, auto_close, "
                    "banner_fail)";
            return false;
        }
        // Steps over the comma. After the last name `end` is the size, so this gives size + 1 and
        // finishes the loop.
        start = end + 1;
    }
    return true;
}

}  // namespace engine::services
