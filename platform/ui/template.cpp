#include "platform/ui/template.h"

#include <nlohmann/json.hpp>

namespace platform::ui {
namespace {

using nlohmann::json;

bool kindFromName(const std::string& name, Kind& kind) {
  static const std::map<std::string, Kind> kinds = {
      {"WindowEx", Kind::WindowSkin},      {"ShapeframeEx", Kind::ShapeFrame},
      {"LabelEx", Kind::Label},            {"ButtonEx", Kind::Button},
      {"PictureEx", Kind::PictureBox},     {"ChoiceboxEx", Kind::CheckBox},
      {"RadiobuttonsEx", Kind::RadioButton}, {"EditboxEx", Kind::EditBox},
      {"ProgressbarEx", Kind::ProgressBar}, {"Timer", Kind::Timer},
      {"Zip", Kind::Zip},
  };
  auto it = kinds.find(name);
  if (it == kinds.end()) return false;
  kind = it->second;
  return true;
}

Rgb rgbOf(const json& j) {
  return Rgb{j.at(0).get<std::uint8_t>(), j.at(1).get<std::uint8_t>(), j.at(2).get<std::uint8_t>()};
}

FontSpec fontOf(const json& j, const Utf8To936& convert) {
  FontSpec f;
  f.face = convert(j.at("face").get<std::string>());
  f.size = j.value("size", 12);
  f.bold = j.value("bold", false);
  return f;
}

std::map<int, std::string> eventsOf(const json& j) {
  std::map<int, std::string> events;
  if (j.contains("events")) {
    for (const auto& [number, handler] : j.at("events").items()) events[std::stoi(number)] = handler.get<std::string>();
  }
  return events;
}

}  // namespace

bool parseTemplate(const std::string& text, const Utf8To936& convert, const ReadResource& read,
                   FormTemplate& out, std::string& error) {
  try {
    const json doc = json::parse(text);
    FormTemplate t;
    const json& w = doc.at("window");
    t.window.name = convert(w.at("name").get<std::string>());
    t.window.left = w.at("left").get<int>();
    t.window.top = w.at("top").get<int>();
    t.window.width = w.at("width").get<int>();
    t.window.height = w.at("height").get<int>();
    t.window.caption = convert(w.value("caption", std::string()));
    t.window.events = eventsOf(w);
    if (doc.contains("default_font")) t.defaultFont = fontOf(doc.at("default_font"), convert);

    for (const json& c : doc.at("controls")) {
      ControlSpec s;
      s.name = convert(c.at("name").get<std::string>());
      const std::string kindName = c.at("kind").get<std::string>();
      if (!kindFromName(kindName, s.kind)) {
        error = "unknown control kind " + kindName;
        return false;
      }
      s.parent = convert(c.value("parent", std::string()));
      s.left = c.at("left").get<int>();
      s.top = c.at("top").get<int>();
      s.width = c.at("width").get<int>();
      s.height = c.at("height").get<int>();
      s.visible = c.value("visible", true);
      if (c.contains("text_file")) {
        const std::string file = c.at("text_file").get<std::string>();
        const Bytes bytes = read(file);
        if (bytes.empty()) {
          error = "missing text file " + file;
          return false;
        }
        s.text = convert(std::string(bytes.begin(), bytes.end()));
      } else {
        s.text = convert(c.value("text", std::string()));
      }
      if (c.contains("state")) {
        for (const auto& [number, value] : c.at("state").items()) s.state[std::stoi(number)] = value.get<std::int32_t>();
      }
      if (c.contains("font")) s.font = fontOf(c.at("font"), convert);
      if (c.contains("colour")) s.colour = rgbOf(c.at("colour"));
      if (c.contains("colour_hover")) s.colourHover = rgbOf(c.at("colour_hover"));
      if (c.contains("colour_pressed")) s.colourPressed = rgbOf(c.at("colour_pressed"));
      s.valign = c.value("valign", std::string("centre")) == "top" ? VAlign::Top : VAlign::Centre;
      s.multiline = c.value("multiline", false);
      s.readOnly = c.value("readonly", false);
      if (c.contains("pictures")) {
        for (const auto& [role, file] : c.at("pictures").items()) s.pictures[role] = file.get<std::string>();
      }
      s.events = eventsOf(c);
      if (c.contains("caption_buttons")) {
        for (const json& b : c.at("caption_buttons")) {
          s.captionButtons.push_back(CaptionButton{b.at("role").get<std::string>(), b.at("left").get<int>(),
                                                   b.at("top").get<int>(), b.at("width").get<int>(),
                                                   b.at("height").get<int>()});
        }
      }
      t.controls.push_back(std::move(s));
    }
    out = std::move(t);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace platform::ui
