/*
 * Builds scenes and templates from JSON in two phases. Builder first walks the tree depth-first,
 * creating objects, attaching components and setting plain fields, while fields containing
 * references are queued. ResolveDeferred then fills the queue, once the objects that references
 * may name exist. Template instances are cloned from templates obtained through Assets::Load,
 * which can start a nested build with its own Builder. Problems found on the way are thrown as
 * exceptions, and the public loaders turn them into an error string and a null result.
 */
#include "engine/assets/scene_loader.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/assets/json_text.h"
#include "engine/assets/template.h"
#include "engine/core/game_object.h"
#include "engine/core/instantiate.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace kage {
namespace {

using json = nlohmann::json;

// Thrown for problems in the document's content. The loaders catch it as std::exception, together
// with parser errors.
struct LoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A field whose value holds references waits until every object exists.
struct DeferredField {
  // These are borrowed pointers: the component belongs to the scene being built and value points
  // into the parsed document, so both must outlive ResolveDeferred.
  Component* component;
  const TypeInfo* type;
  const FieldInfo* field;
  const json* value;
  std::string objectPath;
};

// Serves one document. Call BuildObject for the top-level objects first, then ResolveDeferred
// once; without that second step, reference fields stay unset.
class Builder {
 public:
  Builder(std::string file, Scene& scene) : file_(std::move(file)), scene_(scene) {}

  // Gives messages such as "a.json: /Door/Handle: layer: expected an integer 0..31". An empty
  // object path is shown as "/", and an empty field is left out.
  [[noreturn]] void Fail(const std::string& objectPath, const std::string& field, const std::string& problem) const {
    std::string msg = file_ + ": " + (objectPath.empty() ? "/" : objectPath);
    if (!field.empty()) msg += ": " + field;
    msg += ": " + problem;
    throw LoadError(msg);
  }

  // parentPath is the parent's Path(), built up as the loader descends: asking
  // each object for its path would cost the depth of the tree every time.
  GameObject* BuildObject(const json& node, Transform* parent, const std::string& parentPath) {
    // The name is not known yet, so early errors point to "/Parent/?".
    std::string where = parentPath + "/?";
    if (!node.is_object()) Fail(where, "", "an object must be a JSON object");
    if (node.contains("template")) return BuildInstance(node, parent, parentPath);

    std::string name = "GameObject";
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) Fail(where, "name", "expected a string");
      name = it->get<std::string>();
    }
    // The object joins the scene before its contents are read. A later failure leaves it there,
    // and the loader then discards the whole scene.
    GameObject* obj = scene_.CreateObject(name, parent);
    const std::string path = parentPath + "/" + obj->name;
    ApplyObjectKeys(node, *obj, path, /*isInstance=*/false);
    BuildContents(node, *obj, path);
    return obj;
  }

  // Used by plain objects and template instances alike. For an instance, the listed components and
  // children are added to those cloned from the template.
  void BuildContents(const json& node, GameObject& obj, const std::string& path) {
    if (auto it = node.find("components"); it != node.end()) {
      if (!it->is_array()) Fail(path, "components", "expected a list");
      for (const auto& c : *it) BuildComponent(c, obj, path);
    }
    if (auto it = node.find("children"); it != node.end()) {
      if (!it->is_array()) Fail(path, "children", "expected a list");
      for (const auto& c : *it) BuildObject(c, obj.transform(), path);
    }
  }

  // Converts each queued value again, this time with references allowed. Errors use the object
  // path saved when the field was queued.
  void ResolveDeferred() {
    for (auto& d : deferred_) {
      Value v = Convert(*d.value, d.objectPath, d.type->name + "." + d.field->name, true);
      std::string err;
      if (!d.field->set(d.component, v, err)) Fail(d.objectPath, d.type->name + "." + d.field->name, err);
    }
    deferred_.clear();
  }

 private:
  // Searches lists at any depth, but an object counts only if it has the "ref" key itself. One
  // reference in a list therefore defers the whole list.
  static bool HasRef(const json& v) {
    if (v.is_object()) return v.contains("ref");
    if (v.is_array())
      for (const auto& e : v)
        if (HasRef(e)) return true;
    return false;
  }

  void ApplyObjectKeys(const json& node, GameObject& obj, const std::string& path, bool isInstance) {
    // Keys outside this list are errors, so a misspelt key cannot be silently ignored. Some keys
    // listed here are read by other methods; a new object key must be added here too.
    static const char* kKeys[] = {"name", "tag", "layer", "active", "position", "rotation", "scale",
                                  "components", "children", "template", "overrides", "attach"};
    for (auto it = node.begin(); it != node.end(); ++it) {
      bool known = false;
      for (const char* k : kKeys) known = known || it.key() == k;
      if (!known) Fail(path, it.key(), "unknown key");
      if (!isInstance && (it.key() == "overrides" || it.key() == "attach"))
        Fail(path, it.key(), "only template instances take " + it.key());
    }
    if (auto it = node.find("tag"); it != node.end()) {
      if (!it->is_string()) Fail(path, "tag", "expected a string");
      obj.tag = it->get<std::string>();
    }
    if (auto it = node.find("layer"); it != node.end()) {
      // An unsigned number above INT64_MAX turns negative in get<int64_t>() and so fails the lower
      // bound as well.
      if (!it->is_number_integer() || it->get<int64_t>() < 0 || it->get<int64_t>() > 31)
        Fail(path, "layer", "expected an integer 0..31");
      obj.layer = static_cast<int>(it->get<int64_t>());
    }
    if (auto it = node.find("active"); it != node.end()) {
      if (!it->is_boolean()) Fail(path, "active", "expected a bool");
      obj.SetActive(it->get<bool>());
    }
    Transform* t = obj.transform();
    if (auto it = node.find("position"); it != node.end())
      t->SetLocalPosition(ReadField<Vec3>(*it, path, "position"));
    if (auto it = node.find("rotation"); it != node.end())
      t->SetLocalRotation(ReadField<Quat>(*it, path, "rotation"));
    if (auto it = node.find("scale"); it != node.end()) t->SetLocalScale(ReadField<Vec3>(*it, path, "scale"));
  }

  template <typename T>
  T ReadField(const json& v, const std::string& path, const std::string& field) {
    T out{};
    std::string err;
    // Takes the same Convert and FieldTraits route as component fields, but with references
    // refused, because these values are set at once.
    if (!FieldTraits<T>::From(Convert(v, path, field, false), out, err)) Fail(path, field, err);
    return out;
  }

  void BuildComponent(const json& c, GameObject& obj, const std::string& path) {
    // contains() has to come before c["type"]: on a const json object, operator[] requires the key
    // to exist.
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
      Fail(path, "components", "each component needs a \"type\" name");
    std::string typeName = c["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) Fail(path, "type", "unknown component type \"" + typeName + "\"");
    if (!type->factory) Fail(path, "type", "\"" + typeName + "\" cannot be added to an object");
    Component* comp = obj.Attach(type->factory());
    ApplyFields(c, *comp, *type, path, true);
  }

  // Sets the fields of one component, for new components and overrides alike. With skipType the
  // "type" key is passed over, since it chose the component; in an override it is looked up like
  // any other field.
  void ApplyFields(const json& fields, Component& comp, const TypeInfo& type, const std::string& path,
                   bool skipType) {
    for (auto it = fields.begin(); it != fields.end(); ++it) {
      if (skipType && it.key() == "type") continue;
      std::string label = type.name + "." + it.key();
      const FieldInfo* f = type.FindField(it.key());
      if (!f) Fail(path, label, "unknown field");
      if (f->readOnly) Fail(path, label, "read-only field");
      if (HasRef(*it)) {
        // Stores the address of the node inside the document instead of a copy, so the document
        // must be neither changed nor freed before ResolveDeferred.
        deferred_.push_back({&comp, &type, f, &*it, path});
        continue;
      }
      std::string err;
      // A template given to an object reference refers to the template's root:
      // what game code copies with Instantiate (arrows, effects).
      if (f->typeName == "reference" && IsTemplateValue(*it)) {
        // The field receives the root object of the shared, cached template, not a clone of it.
        if (!f->set(&comp, Value::ObjectRef(LoadTemplate((*it)["template"].get<std::string>(), path, label)), err))
          Fail(path, label, err);
        continue;
      }
      if (!f->set(&comp, Convert(*it, path, label, false), err)) Fail(path, label, err);
    }
  }

  // The object must have "template" as its only key. An instance node with further keys does not
  // match.
  static bool IsTemplateValue(const json& v) {
    if (!v.is_object() || v.size() != 1) return false;
    auto it = v.find("template");
    return it != v.end() && it->is_string();
  }

  // Returns a raw pointer into the cached template. The cache also detects templates that include
  // themselves, because nested builds come back through Assets::Load.
  GameObject* LoadTemplate(const std::string& tpath, const std::string& path, const std::string& field) {
    std::string err;
    auto tmpl = Assets::Load<Template>(tpath, &err);
    if (!tmpl) Fail(path, field, err);
    // Holding a reference keeps UnloadUnused on another thread from dropping the template while
    // this Builder still uses its root.
    templates_.push_back(tmpl);
    return tmpl->root();
  }

  // Maps JSON to Value, recursing through lists. resolveRefs is false while objects are still
  // being created and true from ResolveDeferred, so a reference is not looked up in a half-built
  // scene.
  Value Convert(const json& v, const std::string& path, const std::string& field, bool resolveRefs) {
    switch (v.type()) {
      case json::value_t::null: return Value::Null();
      case json::value_t::boolean: return Value::Bool(v.get<bool>());
      case json::value_t::number_integer: return Value::Int(v.get<int64_t>());
      case json::value_t::number_unsigned:
        // The parser stores non-negative integers as unsigned, so an ordinary 5 comes through here
        // too. 9223372036854775808, one above INT64_MAX, is refused instead of wrapping to a
        // negative number.
        if (v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX)) Fail(path, field, "number out of range");
        return Value::Int(v.get<int64_t>());
      case json::value_t::number_float: return Value::Float(v.get<double>());
      case json::value_t::string: return Value::String(v.get<std::string>());
      case json::value_t::array: {
        std::vector<Value> list;
        for (const auto& e : v) list.push_back(Convert(e, path, field, resolveRefs));
        return Value::List(std::move(list));
      }
      case json::value_t::object: {
        // In this form the field receives the template's path as a string; nothing is loaded here.
        if (auto it = v.find("template"); it != v.end() && v.size() == 1 && it->is_string())
          return Value::String(it->get<std::string>());
        if (auto it = v.find("ref"); it != v.end() && v.size() == 1 && it->is_string()) {
          if (!resolveRefs) Fail(path, field, "reference not allowed here");
          return Value::ObjectRef(Resolve(it->get<std::string>(), path, field));
        }
        // Fail does not return, so control cannot fall through into the default case.
        Fail(path, field, "expected {\"ref\": path} or {\"template\": path}");
      }
      default: Fail(path, field, "unsupported value");
    }
  }

  // "/A/B" or "/A/B#Type".
  Object* Resolve(const std::string& ref, const std::string& path, const std::string& field) {
    // "/A/B#Light" splits into "/A/B" and "Light". Without a '#', or with nothing after it, the
    // result is the object itself.
    std::string objPath = ref, typeName;
    if (size_t hash = ref.find('#'); hash != std::string::npos) {
      objPath = ref.substr(0, hash);
      typeName = ref.substr(hash + 1);
    }
    GameObject* target = scene_.FindByPath(objPath);
    if (!target) Fail(path, field, "dangling reference \"" + ref + "\"");
    if (typeName.empty()) return target;
    // Answered directly from the object, before the registry lookup and the component search.
    if (typeName == "Transform") return target->transform();
    const TypeInfo* type = TypeRegistry::Find(typeName);
    if (!type) Fail(path, field, "unknown component type in \"" + ref + "\"");
    for (const auto& c : target->components())
      if (const TypeInfo* ct = c->Type(); ct && ct->IsA(typeName)) return c.get();
    Fail(path, field, "\"" + objPath + "\" has no " + typeName);
  }

  // The order matters: clone, rename, apply the object's keys, add components and children,
  // attach, then override. Overrides come last so that they can reach everything added before
  // them.
  GameObject* BuildInstance(const json& node, Transform* parent, const std::string& parentPath) {
    std::string where = parentPath + "/?";
    if (!node["template"].is_string()) Fail(where, "template", "expected a template path");
    GameObject* obj = CloneTree(*LoadTemplate(node["template"].get<std::string>(), where, "template"), scene_, parent);
    if (auto it = node.find("name"); it != node.end()) {
      if (!it->is_string()) Fail(where, "name", "expected a string");
      // Renaming comes before path is built, so later errors and child paths use the instance's
      // own name.
      obj->name = it->get<std::string>();
    }
    const std::string path = parentPath + "/" + obj->name;
    ApplyObjectKeys(node, *obj, path, /*isInstance=*/true);
    BuildContents(node, *obj, path);
    // "attach": {"Child/Path": [objects]}: new objects below a child of the
    // template (a sword in a figure's hand), before overrides so they can reach them.
    if (auto it = node.find("attach"); it != node.end()) {
      if (!it->is_object()) Fail(path, "attach", "expected an object");
      for (auto a = it->begin(); a != it->end(); ++a) {
        // The key is a path relative to the instance root. An empty key is refused; objects
        // directly below the root belong in "children".
        Transform* t = obj->transform()->Find(a.key());
        if (a.key().empty() || !t) Fail(path, "attach." + a.key(), "no child \"" + a.key() + "\"");
        if (!a->is_array()) Fail(path, "attach." + a.key(), "expected a list");
        for (const auto& c : *a) BuildObject(c, t, path + "/" + a.key());
      }
    }
    // "overrides": {"Child/Path#Type": {fields}, "#Type": {fields on the instance root}}
    if (auto it = node.find("overrides"); it != node.end()) {
      if (!it->is_object()) Fail(path, "overrides", "expected an object");
      for (auto o = it->begin(); o != it->end(); ++o) ApplyOverride(*obj, o.key(), o.value(), path);
    }
    return obj;
  }

  // "Arm/Hand#Light" selects the Light on child Arm/Hand, and "#Light" the one on the instance
  // root. Unlike Resolve, the type name must match exactly, and only the first such component is
  // changed.
  void ApplyOverride(GameObject& root, const std::string& key, const json& fields, const std::string& path) {
    size_t hash = key.find('#');
    if (hash == std::string::npos) Fail(path, "overrides." + key, "expected \"Child/Path#Type\"");
    std::string childPath = key.substr(0, hash), typeName = key.substr(hash + 1);
    GameObject* target = &root;
    if (!childPath.empty()) {
      Transform* t = root.transform()->Find(childPath);
      if (!t) Fail(path, "overrides." + key, "no child \"" + childPath + "\"");
      target = t->gameObject();
    }
    if (!fields.is_object()) Fail(path, "overrides." + key, "expected an object of fields");
    for (const auto& c : target->components()) {
      const TypeInfo* ct = c->Type();
      if (ct && ct->name == typeName) {
        // References in an override are queued like others, so they may point to objects created
        // later in the file.
        ApplyFields(fields, *c, *ct, target->Path(), false);
        return;
      }
    }
    Fail(path, "overrides." + key, "no " + typeName + " on \"" + target->Path() + "\"");
  }

  std::string file_;
  Scene& scene_;
  std::vector<DeferredField> deferred_;
  // Keeps the templates used by this build alive until the Builder is destroyed.
  std::vector<std::shared_ptr<Template>> templates_;
};

}  // namespace

// On failure the error is set, null is returned and the partly built scene is destroyed with its
// unique_ptr. A top-level "name" is accepted but not used; the scene is named by sceneName.
std::unique_ptr<Scene> SceneLoader::LoadSceneText(std::string_view text, const std::string& fileLabel,
                                                  const std::string& sceneName, int buildIndex, std::string& error) {
  auto scene = std::make_unique<Scene>(sceneName, buildIndex);
  try {
    // Declared before the Builder and in the same scope, because queued fields point into it until
    // ResolveDeferred has run.
    json doc = ParseJsonText(text, fileLabel);
    if (!doc.is_object()) throw LoadError(fileLabel + ": a scene must be a JSON object");
    for (auto it = doc.begin(); it != doc.end(); ++it)
      if (it.key() != "objects" && it.key() != "name") throw LoadError(fileLabel + ": /: " + it.key() + ": unknown key");
    Builder b(fileLabel, *scene);
    if (auto it = doc.find("objects"); it != doc.end()) {
      if (!it->is_array()) throw LoadError(fileLabel + ": /: objects: expected a list");
      // An empty parent path makes top-level paths start with a single slash, as in "/Door".
      for (const auto& node : *it) b.BuildObject(node, nullptr, "");
    }
    b.ResolveDeferred();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return scene;
}

std::unique_ptr<Scene> SceneLoader::LoadSceneFile(const std::filesystem::path& file, const std::string& sceneName,
                                                  int buildIndex, std::string& error) {
  return Assets::LoadText(file, error, [&](const std::string& text, const std::string& label, std::string& e) {
    return LoadSceneText(text, label, sceneName, buildIndex, e);
  });
}

// The whole document is one object node, so it may itself be an instance of another template.
// References are resolved in the template's own scene, so their paths start at its root object.
std::shared_ptr<Template> SceneLoader::LoadTemplateText(std::string_view text, const std::string& fileLabel,
                                                        std::string& error) {
  auto t = std::make_shared<Template>();
  // Has to exist before the Builder, which keeps a reference to it.
  t->scene_ = std::make_unique<Scene>(fileLabel);
  try {
    json doc = ParseJsonText(text, fileLabel);
    Builder b(fileLabel, *t->scene_);
    t->root_ = b.BuildObject(doc, nullptr, "");
    b.ResolveDeferred();
  } catch (const std::exception& e) {
    error = e.what();
    return nullptr;
  }
  return t;
}

SceneManager::Builder SceneLoader::FileBuilder() {
  // Root() is read on each call, so a later SetRoot also affects builders already handed out. The
  // name "menu" reads scenes/menu.json.
  return [](const std::string& name, int buildIndex, std::string& error) {
    return LoadSceneFile(Assets::Root() / "scenes" / (name + ".json"), name, buildIndex, error);
  };
}

// Defined here because the header only forward-declares Scene, and destroying a unique_ptr<Scene>
// needs the complete type.
Template::Template() = default;
Template::~Template() = default;

std::shared_ptr<Template> Template::LoadFromFile(const std::filesystem::path& file, std::string& error) {
  return Assets::LoadText(file, error, &SceneLoader::LoadTemplateText);
}

GameObject* Instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
  // A template without a root gives null instead of dereferencing a null pointer.
  return t.root() ? Instantiate(*t.root(), position, rotation, parent) : nullptr;
}

GameObject* Instantiate(const Template& t, Transform* parent) {
  return t.root() ? Instantiate(*t.root(), parent) : nullptr;
}

}  // namespace kage
