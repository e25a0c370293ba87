#pragma once
// The one place that makes the messages of a refused scene, template or settings file, and
// that bounds and escapes outside text wherever it is shown (messages, the game log).
#include <cstddef>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// Outside text as shown to a person: control characters, quotes and backslashes escaped, cut
// after `limit` bytes (on a whole character) with its full length said. With the quotes: "text".
std::string quote(std::string_view text, std::size_t limit = 80);
// One line of text for the game log, standard error or a message (a file name): control
// characters and bytes that are not UTF-8 escaped (\n, \x1b...), so that nothing read from
// outside can break a line or forge another; cut like quote(). Backslashes stay as they are.
std::string escaped(std::string_view text, std::size_t limit = 1000);
// How many bytes of a file's name a message shows.
inline constexpr std::size_t kFileNameShown = 300;
// A file's name as a message or the log shows it: escaped() and cut at kFileNameShown bytes.
std::string file_shown(std::string_view file);
// A JSON value as shown in a message (its text, cut like quote()).
std::string shown(const nlohmann::json& value, std::size_t limit = 80);

// A user-visible error in a file: the message names the file, the object and the field.
class SceneError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Where in a scene or template file a fault lies, the way the file counts it:
//   file:12:20: object 3 "soldado" child 0 "arma", component Collider, field "radius": reason
// (the line and column where the reader knows them: faults found while a component is built
// come after the text is gone)
struct SceneFault {
    std::string file;
    std::string object;     // "object 3 \"name\"", "template 0 \"Bala\"", ... (may be empty)
    std::string component;  // the component type (may be empty)
    std::string field;      // the field (may be empty)
    std::string position;   // "<line>:<column>" in the file, where known (may be empty)
    std::string message(std::string_view reason) const;
};
// The same message from its pieces, where the caller has them already.
std::string fault_message(std::string_view file, std::string_view object,
                          std::string_view component, std::string_view field,
                          std::string_view position, std::string_view reason);

// A fault found while a component is built or checked (its fields assigned, its check() run):
// the component knows what is wrong, the engine adds the file and the object.
class FieldFault : public SceneError {
  public:
    FieldFault(std::string component, std::string field, std::string reason)
        : SceneError(reason),
          component_(std::move(component)),
          field_(std::move(field)),
          reason_(std::move(reason)) {}
    const std::string& component() const { return component_; }
    const std::string& field() const { return field_; }
    const std::string& reason() const { return reason_; }

  private:
    std::string component_;
    std::string field_;
    std::string reason_;
};

}  // namespace platform
