#pragma once
// Numbers as the panes show and read them: a comma as decimal separator in German, French and
// Spanish, a point in English. None of this follows the process locale.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class CNumberText {
public:
    // The decimals of display channel 0 to 3, as its display record holds them now.
    using ChannelDecimals = std::function<int(int channel)>;
    // FormatDecimals takes a channel's decimals from channelDecimals (none: the given decimals).
    explicit CNumberText(ChannelDecimals channelDecimals = {})
        : m_channelDecimals(std::move(channelDecimals)) {}

    // The value with d decimals (0 to 7, any other count 8); channel 0 to 3 takes that channel's
    // decimals instead. languageOffset -1 means the stored format language. Never "-0".
    std::string FormatDecimals(double value, int channel, int languageOffset, int decimals) const;
    // Points become commas for 0, 2000 and 3000, commas become points for 1000.
    static std::string SwapDecimalSeparator(int languageOffset, std::string_view text);
    // A measurement uncertainty in percent: "%f" without its trailing zeros (nor a trailing
    // separator), in the language's notation.
    static std::string UncertaintyText(int languageOffset, double percent);

    struct EditState {
        std::string text;
        int caret = 0;
    };
    // The check of a numeric edit field after a keystroke: the character before the caret is the one
    // just typed. A character outside `allowed`, a second separator or a second sign is taken out, a
    // separator of the other notation becomes this language's, a sign can only stand first and a
    // number never starts with a separator. With a selection (or the caret at 0) nothing changes.
    static EditState FilterNumberInput(const EditState& edit, bool selectionEmpty, std::string_view allowed,
                                       int languageOffset);
    // The leading number of the text, either separator accepted; 0.0 when there is none.
    static double ParseNumberText(std::string_view text);
    // Whether the text, blanks aside, is one number (either separator): a limit that is not a
    // number must not count as 0.
    static std::optional<double> ReadWholeNumber(std::string_view text);
    // 2^i for i = 1 to 9, 1 otherwise.
    static unsigned IndexToBitMask(int index);

    void SetFormatLanguageOffset(int languageOffset) { m_iFormatLanguageOffset = languageOffset; }
    int FormatLanguageOffset() const { return m_iFormatLanguageOffset; }

private:
    ChannelDecimals m_channelDecimals;
    // Until the first export sets it, numbers without a language are made with a point.
    int m_iFormatLanguageOffset = 1000;
};
