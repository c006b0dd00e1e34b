// The JSON controller format:
//
//   {
//     "parameters": {"AxisY": "float", "Jump": "bool", "RandomM": {"type": "int", "default": 3}, "gotHit": "trigger"},
//     "layers": [{
//       "name": "Base", "weight": 1, "ikPass": false, "entry": "Idle",
//       "states": [
//         {"name": "Idle", "tag": "MoveTree", "clip": "anim/hero/idle.clip.json"},
//         {"name": "PunchCombo.Punch1", "tag": "Attack1", "clip": {inline clip}, "speed": 1.2, "loop": false},
//         {"name": "Move", "blend1d": {"parameter": "AxisY", "motions": [{"clip": "...", "at": 0}, ...]}},
//         {"name": "Strafe", "blend2d": {"x": "AxisX", "y": "AxisY", "motions": [{"clip": "...", "at": [0, 1]}]}}
//       ],
//       "subMachines": {"PunchCombo": {"entry": "Punch1"}},
//       "transitions": [
//         {"from": "Idle", "to": "Move", "conditions": ["AxisY > 0.1"], "duration": 0.2},
//         {"from": ["Punch1", "Punch2"], "to": "Idle", "exitTime": 0.9},
//         {"from": "any", "to": "GotHit", "conditions": ["gotHit"], "canInterrupt": true}
//       ]
//     }]
//   }
//
// A dotted state name puts the state in sub-machines; "to" may name a
// sub-machine (its entry state) or "exit" (the layer's entry state).
// Conditions: "Name" (bool true, trigger set), "!Name", "Name > 0.5",
// "Name < 0.5", "Name == 2", "Name != 2".
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/json_text.h"

namespace kage {
namespace {

using json = nlohmann::json;

// Derives from std::runtime_error so that the one handler in LoadFromText catches it together with
// errors from the JSON library.
struct ControllerError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Strips spaces and tabs at both ends, so " AxisY " becomes "AxisY". Blank text returns early,
// because npos is no usable start for substr.
std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string_view::npos) return "";
  size_t b = s.find_last_not_of(" \t");
  return std::string(s.substr(a, b - a + 1));
}

// Fills the controller while turning names into indices: parameters, clips and states are referred
// to by their position in the controller's or layer's lists. Each list must therefore hold an
// entry before something names it, which fixes the reading order in Parse and ReadLayer. One
// parser serves one controller.
class ControllerParser {
 public:
  ControllerParser(std::string label, AnimatorController& c) : label_(std::move(label)), c_(c) {}

  void Parse(const json& doc) {
    if (!doc.is_object()) Fail("/", "a controller must be a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "parameters" && it.key() != "layers") Fail(it.key(), "unknown key");
    // Read before the layers, because blend trees, speed parameters and conditions look their
    // parameters up by name. The section may be missing; "layers" may not.
    if (auto it = doc.find("parameters"); it != doc.end()) ReadParameters(*it);
    auto layers = doc.find("layers");
    if (layers == doc.end() || !layers->is_array() || layers->empty()) Fail("layers", "expected a list of layers");
    for (size_t i = 0; i < layers->size(); ++i) ReadLayer((*layers)[i], "layers[" + std::to_string(i) + "]");
  }

 private:
  [[noreturn]] void Fail(const std::string& field, const std::string& problem) const {
    throw ControllerError(label_ + ": " + field + ": " + problem);
  }

  float Number(const json& v, const std::string& field) const {
    if (!v.is_number()) Fail(field, "expected a number");
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e30) Fail(field, "number out of range");
    return static_cast<float>(d);
  }
  std::string String(const json& v, const std::string& field) const {
    if (!v.is_string()) Fail(field, "expected a string");
    return v.get<std::string>();
  }
  bool Bool(const json& v, const std::string& field) const {
    if (!v.is_boolean()) Fail(field, "expected true or false");
    return v.get<bool>();
  }
  // Also establishes that the value is an object, so callers can use contains and [] on it
  // afterwards.
  void CheckKeys(const json& obj, const std::string& field, std::initializer_list<const char*> keys) const {
    if (!obj.is_object()) Fail(field, "expected an object");
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      bool known = false;
      for (const char* k : keys) known = known || it.key() == k;
      if (!known) Fail(field + "." + it.key(), "unknown key");
    }
  }

  void ReadParameters(const json& params) {
    if (!params.is_object()) Fail("parameters", "expected an object of name: type");
    for (auto it = params.begin(); it != params.end(); ++it) {
      const std::string field = "parameters." + it.key();
      AnimatorParameter p;
      p.name = it.key();
      p.nameHash = AnimatorStringToHash(p.name);
      // Stays null for the short form "AxisY": "float" and when no default is given; the parameter
      // then keeps the initial value of its type.
      const json* def = nullptr;
      std::string type;
      if (it->is_string()) {
        type = it->get<std::string>();
      } else {
        CheckKeys(*it, field, {"type", "default"});
        // A missing "type" is passed on as JSON null, so String reports it like any other value
        // that is not a string. The same trick serves required names elsewhere in this parser.
        type = String(it->contains("type") ? (*it)["type"] : json(), field + ".type");
        if (it->contains("default")) def = &(*it)["default"];
      }
      if (type == "float") {
        p.type = AnimatorParameterType::Float;
        if (def) p.defaultFloat = Number(*def, field + ".default");
      } else if (type == "int") {
        p.type = AnimatorParameterType::Int;
        if (def) {
          // The range is tested on 64 bits before narrowing to int, so 3000000000 is refused
          // instead of wrapping. A value written as 3.0 is refused as well, since JSON keeps it as
          // a float.
          if (!def->is_number_integer() || def->get<int64_t>() < INT32_MIN || def->get<int64_t>() > INT32_MAX)
            Fail(field + ".default", "expected an integer");
          p.defaultInt = def->get<int>();
        }
      } else if (type == "bool") {
        p.type = AnimatorParameterType::Bool;
        if (def) p.defaultBool = Bool(*def, field + ".default");
      } else if (type == "trigger") {
        p.type = AnimatorParameterType::Trigger;
        if (def) Fail(field + ".default", "a trigger has no default");
      } else {
        Fail(field, "type must be float, int, bool or trigger");
      }
      c_.parameters.push_back(std::move(p));
    }
  }

  // Returns the index into c_.parameters, failing instead of returning -1. Blend axes and speed
  // parameters ask for floatOnly; conditions accept all types and check the type themselves.
  int Parameter(const std::string& name, const std::string& field, bool floatOnly) const {
    int p = c_.FindParameter(name);
    if (p < 0) Fail(field, "unknown parameter \"" + name + "\"");
    if (floatOnly && c_.parameters[static_cast<size_t>(p)].type != AnimatorParameterType::Float)
      Fail(field, "\"" + name + "\" must be a float parameter");
    return p;
  }

  // Returns an index into c_.clips, loading the clip from a path or from an inline object. States
  // and blend children store this index, not the clip itself.
  int Clip(const json& v, const std::string& field, const std::string& fallbackName) {
    std::string err;
    std::shared_ptr<AnimationClip> clip;
    if (v.is_string()) {
      clip = Assets::Load<AnimationClip>(v.get<std::string>(), &err);
    } else if (v.is_object()) {
      // Inline clips keep small controllers (tests, cutscenes) in one file.
      json copy = v;
      // Without a name the clip would be called after its label. The fallback is the state's name,
      // or "Move.0" for the first motion of a blend tree in Move.
      if (!copy.contains("name")) copy["name"] = fallbackName;
      // Written back to text so that inline clips pass through the same loader and checks as clip
      // files. The label carries the field, so an error inside the clip tells where in the
      // controller it lies.
      clip = AnimationClip::LoadFromText(copy.dump(), label_ + ": " + field, err);
    } else {
      Fail(field, "expected a clip path or an inline clip");
    }
    if (!clip) {
      if (v.is_string()) Fail(field, err);
      // The message of an inline clip already starts with the label and field passed above; going
      // through Fail would print them twice.
      throw ControllerError(err);
    }
    // Compared by pointer, so states that got the same clip object share one entry. An inline clip
    // is freshly made on each call and so gets an entry of its own.
    for (size_t i = 0; i < c_.clips.size(); ++i)
      if (c_.clips[i] == clip) return static_cast<int>(i);
    c_.clips.push_back(clip);
    return static_cast<int>(c_.clips.size()) - 1;
  }

  // Builds a blend over one or two float parameters. A one-dimensional tree uses parameterX and a
  // threshold per child; a two-dimensional one uses both parameters and a position per child.
  AnimatorMotion Tree(const json& v, const std::string& field, bool twoD, const std::string& stateName) {
    AnimatorMotion m;
    m.kind = twoD ? AnimatorMotion::Kind::Blend2D : AnimatorMotion::Kind::Blend1D;
    if (twoD) {
      CheckKeys(v, field, {"x", "y", "motions"});
      m.parameterX = Parameter(String(v.contains("x") ? v["x"] : json(), field + ".x"), field + ".x", true);
      m.parameterY = Parameter(String(v.contains("y") ? v["y"] : json(), field + ".y"), field + ".y", true);
    } else {
      CheckKeys(v, field, {"parameter", "motions"});
      m.parameterX = Parameter(String(v.contains("parameter") ? v["parameter"] : json(), field + ".parameter"),
                               field + ".parameter", true);
    }
    auto motions = v.find("motions");
    if (motions == v.end() || !motions->is_array() || motions->empty()) Fail(field + ".motions", "expected a list");
    for (size_t i = 0; i < motions->size(); ++i) {
      const std::string mf = field + ".motions[" + std::to_string(i) + "]";
      const json& e = (*motions)[i];
      CheckKeys(e, mf, {"clip", "at", "timeScale"});
      if (!e.contains("clip") || !e.contains("at")) Fail(mf, "a motion needs \"clip\" and \"at\"");
      AnimatorMotion::Child child;
      // The number in the fallback name is the motion's place in the file, because the sort by
      // threshold comes later.
      child.clip = Clip(e["clip"], mf + ".clip", stateName + "." + std::to_string(i));
      if (twoD) {
        const json& at = e["at"];
        if (!at.is_array() || at.size() != 2) Fail(mf + ".at", "expected [x, y]");
        child.position = Vec2(Number(at[0], mf + ".at"), Number(at[1], mf + ".at"));
      } else {
        child.threshold = Number(e["at"], mf + ".at");
      }
      if (e.contains("timeScale")) {
        child.timeScale = Number(e["timeScale"], mf + ".timeScale");
        // Zero and negative scales are refused; a child without one keeps its initial value.
        if (child.timeScale <= 0.0f) Fail(mf + ".timeScale", "must be above 0");
      }
      m.children.push_back(child);
    }
    // Puts children in ascending order, so motions at 1, 0 and 0.5 end up at 0, 0.5 and 1. The
    // sort is stable, so equal thresholds keep their file order. Two-dimensional positions have no
    // such order and stay as written.
    if (!twoD)
      std::stable_sort(m.children.begin(), m.children.end(),
                       [](const auto& a, const auto& b) { return a.threshold < b.threshold; });
    return m;
  }

  // Reads one state into the layer, whose name must already be set because the full path hash
  // includes it. Transitions are not read here, as they may name states further down the list.
  void ReadState(const json& s, const std::string& field, AnimatorLayer& layer) {
    CheckKeys(s, field, {"name", "tag", "clip", "blend1d", "blend2d", "speed", "speedParameter", "loop"});
    AnimatorState st;
    st.path = String(s.contains("name") ? s["name"] : json(), field + ".name");
    // These tests rule out empty parts between dots, which would otherwise yield sub-machines or
    // states with empty names.
    if (st.path.empty() || st.path.front() == '.' || st.path.back() == '.' || st.path.find("..") != std::string::npos)
      Fail(field + ".name", "expected a name such as \"Idle\" or \"Combo.Hit1\"");
    // Paths must be unique within the layer, but short names may repeat: "A.Hit" and "B.Hit" can
    // both exist.
    for (const auto& other : layer.states)
      if (other.path == st.path) Fail(field + ".name", "a second state named \"" + st.path + "\"");
    // In layer Base, "PunchCombo.Punch1" gets the name "Punch1", the path as written and the full
    // path "Base.PunchCombo.Punch1". Each form has its own hash, so a state can be matched by any
    // of the three.
    const size_t dot = st.path.rfind('.');
    st.name = dot == std::string::npos ? st.path : st.path.substr(dot + 1);
    st.nameHash = AnimatorStringToHash(st.name);
    st.pathHash = AnimatorStringToHash(st.path);
    st.fullPathHash = AnimatorStringToHash(layer.name + "." + st.path);
    if (s.contains("tag")) st.tag = String(s["tag"], field + ".tag");
    st.tagHash = AnimatorStringToHash(st.tag);
    // Each form assigns st.motion, so a second one would overwrite the first; the count turns that
    // into an error. A state with none of them is accepted.
    int motions = 0;
    if (s.contains("clip")) {
      st.motion.kind = AnimatorMotion::Kind::Clip;
      st.motion.clip = Clip(s["clip"], field + ".clip", st.name);
      ++motions;
    }
    if (s.contains("blend1d")) st.motion = Tree(s["blend1d"], field + ".blend1d", false, st.name), ++motions;
    if (s.contains("blend2d")) st.motion = Tree(s["blend2d"], field + ".blend2d", true, st.name), ++motions;
    if (motions > 1) Fail(field, "give one of clip, blend1d and blend2d");
    if (s.contains("speed")) st.speed = Number(s["speed"], field + ".speed");
    if (s.contains("speedParameter"))
      st.speedParameter =
          Parameter(String(s["speedParameter"], field + ".speedParameter"), field + ".speedParameter", true);
    // A blend tree takes its loop flag from its first child: the lowest threshold in one
    // dimension, the first in the file in two. An explicit "loop" on the state overrides it, even
    // when the clip says otherwise.
    const int firstClip = st.motion.kind == AnimatorMotion::Kind::Clip ? st.motion.clip
                          : st.motion.children.empty()                 ? -1
                                                                       : st.motion.children.front().clip;
    st.loop = firstClip >= 0 && c_.clips[static_cast<size_t>(firstClip)]->loop;
    if (s.contains("loop")) st.loop = Bool(s["loop"], field + ".loop");
    layer.states.push_back(std::move(st));
  }

  // A state's path, "Layer.path", a sub-machine (its entry), "exit" or a unique short name.
  int Resolve(const AnimatorLayer& layer, const std::string& name, const std::string& field, bool allowMachine) const {
    std::string path = name;
    // Drops an optional layer prefix, so in layer Base "Base.Idle" and "Idle" find the same state.
    if (path.rfind(layer.name + ".", 0) == 0) path = path.substr(layer.name.size() + 1);
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (layer.states[i].path == name || layer.states[i].path == path) return static_cast<int>(i);
    // Sources of transitions and entries of sub-machines pass false, as they must name an actual
    // state. Targets may use these forms, which need machineEntry_ and layer.entry to be filled
    // already.
    if (allowMachine) {
      if (auto it = machineEntry_.find(path); it != machineEntry_.end()) return it->second;
      if (name == "exit") return layer.entry;
    }
    // The whole list is searched, not just up to the first hit, so that "Hit" fails when both
    // "A.Hit" and "B.Hit" exist. A top-level state "Hit" would have matched as a path above.
    int found = -1;
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (layer.states[i].name == name) {
        if (found >= 0) Fail(field, "\"" + name + "\" names several states; give its path");
        found = static_cast<int>(i);
      }
    if (found < 0) Fail(field, "no state \"" + name + "\"");
    return found;
  }

  // Splits the text into name, operator and number, then checks them against the parameter's
  // declared type. Text without an operator is a test of a bool or trigger.
  AnimatorCondition Condition(const json& v, const std::string& field) const {
    const std::string text = Trim(String(v, field));
    AnimatorCondition c;
    static const char* kOps[] = {"!=", "==", ">", "<"};
    size_t at = std::string::npos;
    std::string op;
    // The leftmost operator splits the text. It must not stand at the start, where no name would
    // come before it. There is no ">=": "AxisY >= 1" splits at ">" and then fails, because "= 1"
    // is not a number.
    for (const char* o : kOps) {
      size_t p = text.find(o);
      if (p != std::string::npos && p > 0 && (at == std::string::npos || p < at)) at = p, op = o;
    }
    std::string name = Trim(at == std::string::npos ? text : text.substr(0, at));
    bool negate = false;
    // Trimmed again after the mark is removed, so "! Jump" and "!Jump" mean the same.
    if (at == std::string::npos && !name.empty() && name.front() == '!') negate = true, name = Trim(name.substr(1));
    c.parameter = Parameter(name, field, false);
    const AnimatorParameterType type = c_.parameters[static_cast<size_t>(c.parameter)].type;
    if (at == std::string::npos) {
      if (type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger)
        Fail(field, "\"" + name + "\" needs a comparison such as \"" + name + " > 0.5\"");
      if (negate && type == AnimatorParameterType::Trigger) Fail(field, "a trigger cannot be negated");
      c.mode = negate ? AnimatorCondition::Mode::IfNot : AnimatorCondition::Mode::If;
      return c;
    }
    const std::string rhs = Trim(text.substr(at + op.size()));
    if (type == AnimatorParameterType::Bool && (op == "==" || op == "!=") && (rhs == "true" || rhs == "false")) {
      // The test is positive when value and operator agree: "Jump == true" and "Jump != false"
      // give If, while "Jump == false" and "Jump != true" give IfNot.
      c.mode = (rhs == "true") == (op == "==") ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot;
      return c;
    }
    if (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger)
      Fail(field, "write \"" + name + "\" or \"!" + name + "\" for a bool or trigger");
    char* end = nullptr;
    const double value = std::strtod(rhs.c_str(), &end);
    // The end pointer must reach the end of the text, which refuses "0.5x". Empty text needs its
    // own test, because there the end pointer equals both start and end.
    if (rhs.empty() || end != rhs.c_str() + rhs.size() || !std::isfinite(value) || std::fabs(value) > 1e9)
      Fail(field, "expected a number after " + op);
    c.threshold = static_cast<float>(value);
    if (op == ">") c.mode = AnimatorCondition::Mode::Greater;
    if (op == "<") c.mode = AnimatorCondition::Mode::Less;
    if (op == "==") c.mode = AnimatorCondition::Mode::Equals;
    if (op == "!=") c.mode = AnimatorCondition::Mode::NotEqual;
    if (type == AnimatorParameterType::Float && (op == "==" || op == "!=")) Fail(field, "compare a float with > or <");
    if (type == AnimatorParameterType::Int && c.threshold != std::floor(c.threshold))
      Fail(field, "compare an int with an integer");
    return c;
  }

  // Reads the shared settings once into tr, then adds one copy for each source. The layer's
  // states, sub-machines and entry must be complete by now, since targets and sources are resolved
  // here.
  void ReadTransition(const json& t, const std::string& field, AnimatorLayer& layer) {
    CheckKeys(t, field, {"from", "to", "conditions", "exitTime", "duration", "offset", "canInterrupt", "toSelf"});
    if (!t.contains("from") || !t.contains("to")) Fail(field, "a transition needs \"from\" and \"to\"");
    AnimatorTransition tr;
    tr.to = Resolve(layer, String(t["to"], field + ".to"), field + ".to", true);
    if (auto it = t.find("conditions"); it != t.end()) {
      if (!it->is_array()) Fail(field + ".conditions", "expected a list");
      for (size_t i = 0; i < it->size(); ++i)
        tr.conditions.push_back(Condition((*it)[i], field + ".conditions[" + std::to_string(i) + "]"));
    }
    if (auto it = t.find("exitTime"); it != t.end()) {
      tr.hasExitTime = true;
      tr.exitTime = Number(*it, field + ".exitTime");
      if (tr.exitTime < 0.0f) Fail(field + ".exitTime", "must be 0 or more");
    }
    // With neither, nothing would decide when the transition is taken.
    if (!tr.hasExitTime && tr.conditions.empty()) Fail(field, "a transition needs conditions or an exit time");
    if (auto it = t.find("duration"); it != t.end()) {
      tr.duration = Number(*it, field + ".duration");
      if (tr.duration < 0.0f) Fail(field + ".duration", "must be 0 or more");
    }
    if (auto it = t.find("offset"); it != t.end()) {
      tr.offset = Number(*it, field + ".offset");
      if (tr.offset < 0.0f || tr.offset > 1.0f) Fail(field + ".offset", "must lie in 0..1");
    }
    if (auto it = t.find("canInterrupt"); it != t.end()) tr.canInterrupt = Bool(*it, field + ".canInterrupt");
    if (auto it = t.find("toSelf"); it != t.end()) tr.toSelf = Bool(*it, field + ".toSelf");

    std::vector<std::string> from;
    const json& f = t["from"];
    if (f.is_array()) {
      for (size_t i = 0; i < f.size(); ++i) from.push_back(String(f[i], field + ".from"));
      if (from.empty()) Fail(field + ".from", "expected a state name or a list of them");
    } else {
      from.push_back(String(f, field + ".from"));
    }
    for (const auto& name : from) {
      AnimatorTransition copy = tr;
      // "any" is a keyword unless a state has that very path, in which case the state wins. A
      // keyword source is stored as -1 and listed in anyState instead of under a state.
      const bool any =
          name == "any" && layer.states.end() == std::find_if(layer.states.begin(), layer.states.end(),
                                                              [](const auto& s) { return s.path == "any"; });
      copy.from = any ? -1 : Resolve(layer, name, field + ".from", false);
      // Taken before the push, so it is the index this copy will have. Two sources, "Punch1" and
      // "Punch2", thus yield two entries, each listed under its own state, and the lists keep the
      // order of the file.
      const int index = static_cast<int>(layer.transitions.size());
      if (any)
        layer.anyState.push_back(index);
      else
        layer.states[static_cast<size_t>(copy.from)].transitions.push_back(index);
      layer.transitions.push_back(std::move(copy));
    }
  }

  // Builds a layer in dependency order: states, then sub-machines, the entry and at last the
  // transitions. Each step resolves names against what the steps before it filled in.
  void ReadLayer(const json& l, const std::string& field) {
    CheckKeys(l, field, {"name", "weight", "ikPass", "entry", "states", "subMachines", "transitions"});
    AnimatorLayer layer;
    // An unnamed layer is called after its index, "Layer0" for the first, and is checked for
    // duplicates like a named one.
    layer.name = l.contains("name") ? String(l["name"], field + ".name") : "Layer" + std::to_string(c_.layers.size());
    for (const auto& other : c_.layers)
      if (other.name == layer.name) Fail(field + ".name", "a second layer named \"" + layer.name + "\"");
    // From here on errors show both the index and the name, as in "layers[0](Base)".
    const std::string lf = field + "(" + layer.name + ")";
    if (l.contains("weight")) layer.defaultWeight = std::clamp(Number(l["weight"], lf + ".weight"), 0.0f, 1.0f);
    // The first layer gets full weight, whatever its "weight" says.
    if (c_.layers.empty()) layer.defaultWeight = 1.0f;
    if (l.contains("ikPass")) layer.ikPass = Bool(l["ikPass"], lf + ".ikPass");
    auto states = l.find("states");
    if (states == l.end() || !states->is_array() || states->empty()) Fail(lf + ".states", "expected a list of states");
    for (size_t i = 0; i < states->size(); ++i)
      ReadState((*states)[i], lf + ".states[" + std::to_string(i) + "]", layer);

    // Every dotted prefix is a sub-machine, entered at its first state unless told otherwise.
    machineEntry_.clear();
    // For "A.B.Hit" this adds "A" and "A.B". emplace does not replace an existing key, so the
    // first state in the file under a prefix stays its entry.
    for (size_t i = 0; i < layer.states.size(); ++i) {
      const std::string& p = layer.states[i].path;
      for (size_t dot = p.find('.'); dot != std::string::npos; dot = p.find('.', dot + 1))
        machineEntry_.emplace(p.substr(0, dot), static_cast<int>(i));
    }
    if (auto it = l.find("subMachines"); it != l.end()) {
      if (!it->is_object()) Fail(lf + ".subMachines", "expected an object of sub-machines");
      for (auto m = it->begin(); m != it->end(); ++m) {
        const std::string mf = lf + ".subMachines." + m.key();
        // Sub-machines exist only through the paths of states, so this section can change an entry
        // but not create a machine.
        if (!machineEntry_.count(m.key())) Fail(mf, "no state lies in a sub-machine \"" + m.key() + "\"");
        CheckKeys(*m, mf, {"entry"});
        if (m->contains("entry")) {
          std::string entry = String((*m)["entry"], mf + ".entry");
          // The entry may be relative or a full path: under "PunchCombo", both "Punch1" and
          // "PunchCombo.Punch1" lead to the same state.
          int s =
              Resolve(layer, entry.rfind(m.key() + ".", 0) == 0 ? entry : m.key() + "." + entry, mf + ".entry", false);
          machineEntry_[m.key()] = s;
        }
      }
    }
    // Resolved after the sub-machines so that it may name one and get its entry. The default is
    // the first state, which exists because an empty list was refused above.
    layer.entry = l.contains("entry") ? Resolve(layer, String(l["entry"], lf + ".entry"), lf + ".entry", true) : 0;
    // Read last: "to": "exit" takes layer.entry, and a sub-machine's name takes its final entry.
    if (auto it = l.find("transitions"); it != l.end()) {
      if (!it->is_array()) Fail(lf + ".transitions", "expected a list");
      for (size_t i = 0; i < it->size(); ++i)
        ReadTransition((*it)[i], lf + ".transitions[" + std::to_string(i) + "]", layer);
    }
    // Added only when complete, so the duplicate check above does not meet the layer itself.
    c_.layers.push_back(std::move(layer));
  }

  std::string label_;
  // Borrowed; the controller must outlive the parser.
  AnimatorController& c_;
  // Maps a sub-machine's path to the index of its entry state. The indices belong to the layer
  // being read, so the map is emptied for each layer.
  std::map<std::string, int> machineEntry_;
};

}  // namespace

// Parses into a new controller and returns it only if the whole document was read. Errors of
// syntax, of structure and from the clips it loads all arrive as exceptions and end up in error,
// with a null result.
std::shared_ptr<AnimatorController> AnimatorController::LoadFromText(std::string_view text, const std::string& label,
                                                                     std::string& error) {
  auto c = std::make_shared<AnimatorController>();
  try {
    const json doc = ParseJsonText(text, label);
    ControllerParser(label, *c).Parse(doc);
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return c;
}

// Hands the parser above to the shared text loader, so files and in-memory text go through the
// same checks.
std::shared_ptr<AnimatorController> AnimatorController::LoadFromFile(const std::filesystem::path& file, std::string& error) {
  return Assets::LoadText(file, error, &AnimatorController::LoadFromText);
}

}  // namespace kage
