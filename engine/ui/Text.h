#pragma once
// Text drawn into the rectangle with a TrueType font (UTF-8, alignment, wrapping, line spacing).
// The layout is cached and redone only when the text, the settings, the size or the font atlas change.
#include <string>

#include "engine/render/Text.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Text final : public Graphic {
  public:
    Text();
    std::string m_text;
    /// Null or "" in content: DejaVu Sans.
    FontPtr m_font;
    float m_fontSize = 32;
    TextAnchor m_alignment = TextAnchor::UpperLeft;
    float m_lineSpacing = 1.0f;
    /// Break lines to fit the rectangle's width; otherwise lines run past it.
    bool m_wrap = true;
    /// Drop lines that do not fit the rectangle's height.
    bool m_truncate = false;
    static void Reflect(TypeBuilder<Text>& t);

    const std::string& GetText() const { return m_text; }
    void SetText(std::string text) { m_text = std::move(text); }
    /// Size the text needs at its font size, wrapped at the rectangle's width when wrapping.
    Vec2 PreferredSize() const;

    void Populate(const UiDrawContext& ctx) override;

  private:
    FontPtr FontOrDefault() const;
    struct Cache {
        std::string text;
        TextSettings settings;
        const Font* font = nullptr;
        uint64_t generation = 0;
        TextLayout layout;
        bool valid = false;
    };
    Cache m_cache;
};

}  // namespace engine
