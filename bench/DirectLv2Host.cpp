/*
 * Hosts LV2 plug-ins through lilv with nothing in between. World::State owns one lilv world and
 * one URID map that all of its instances share. World looks a plug-in up by URI and builds an
 * Instance. The Instance checks the plug-in's required features against the four it offers,
 * instantiates it, connects every port once and activates it. configure() then writes control
 * values directly or queues patch:Set events into the atom input buffers, and run() points the
 * audio ports at each block's channels. Each Instance holds a reference to its World's state, so
 * the World must outlive every plug-in it made.
 */
#include "DirectLv2Host.h"

// lilv, serd and sord are compiled into JUCE's audio processors module for its own LV2 hosting;
// their headers come with it, and are not written for our warning set.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE("-Wparentheses", "-Wconversion", "-Wsign-conversion", "-Wshadow",
                                    "-Wcast-align", "-Wold-style-cast", "-Wzero-as-null-pointer-constant")
#include <lilv/lilv.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace directlv2
{
namespace
{
constexpr const char* rdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";
constexpr const char* rdfValue = "http://www.w3.org/1999/02/22-rdf-syntax-ns#value";

/** A lilv node that frees itself. */
struct Node
{
    LilvNode* node = nullptr;
    explicit Node(LilvNode* n)
        : node(n)
    {
    }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    ~Node() { lilv_node_free(node); }
    operator const LilvNode*() const noexcept { return node; }
};

/** Labels and values a parameter or port names ("Off" = 0, "IIR" = 1, ...). */
using Labels = std::vector<std::pair<juce::String, float>>;

// Tries a case-insensitive label match first, then a plain number, then On/Off as 1/0. With labels
// {("Off",0),("IIR",1)}, "iir" gives 1, "1.5" gives 1.5 and "loud" gives nullopt. Because labels
// are checked first, a plug-in's own "On" label wins over the fallback.
std::optional<float> valueOf(const juce::String& text, const Labels& labels)
{
    for (const auto& [label, value] : labels)
        if (label.equalsIgnoreCase(text))
            return value;
    if (text.isNotEmpty() && text.containsOnly("0123456789.-+eE"))
        return text.getFloatValue();
    if (text.equalsIgnoreCase("on"))
        return 1.0f;
    if (text.equalsIgnoreCase("off"))
        return 0.0f;
    return std::nullopt;
}

/** URIDs for the plug-ins: the one mapping every instance of this world shares. */
class UridMap
{
public:
    // Each new URI gets the next id, counting from 1 so that 0 stays unused. A URI seen before
    // returns its first id. uris holds c_str pointers into the map's keys, which stay valid
    // because std::map nodes never move on insert.
    LV2_URID map(const char* uri)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        const auto [it, added] = ids.emplace(uri, static_cast<LV2_URID>(uris.size() + 1));
        if (added)
            uris.push_back(it->first.c_str());
        return it->second;
    }

    // Ids index uris from 1, so id 3 reads uris[2]. Id 0, or any id never handed out, gives null.
    const char* unmap(LV2_URID id)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return id >= 1 && id <= uris.size() ? uris[id - 1] : nullptr;
    }

    // These are the structs the plug-ins receive. Their handle is this object's address, so every
    // plug-in calls back into this one map.
    LV2_URID_Map mapFeature{ this, [](LV2_URID_Map_Handle h, const char* uri)
                             { return static_cast<UridMap*>(h)->map(uri); } };
    LV2_URID_Unmap unmapFeature{ this, [](LV2_URID_Unmap_Handle h, LV2_URID id)
                                 { return static_cast<UridMap*>(h)->unmap(id); } };

private:
    // One lock guards both containers, so ids and uris agree whichever thread calls.
    std::mutex mutex;
    std::map<std::string, LV2_URID> ids;
    std::vector<const char*> uris;
};
} // namespace

struct World::State
{
    LilvWorld* world = lilv_world_new();
    UridMap urids;

    // Every bundle in lilv's search path is loaded before any lookup. addBundlesIn adds more
    // later.
    State() { lilv_world_load_all(world); }
    ~State() { lilv_world_free(world); }

    // Returns null when the URI is not among the plug-ins loaded so far. The temporary URI node is
    // freed on return.
    const LilvPlugin* find(const juce::String& uri) const
    {
        const Node node(lilv_new_uri(world, uri.toRawUTF8()));
        return lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
    }

    // Returns the first object of (subject, predicate), or an empty string when there is none.
    // lilv_world_get returns a new node, which Node frees.
    juce::String stringOf(const LilvNode* subject, const char* predicate) const
    {
        const Node p(lilv_new_uri(world, predicate));
        const Node value(lilv_world_get(world, subject, p, nullptr));
        return value.node != nullptr ? juce::String::fromUTF8(lilv_node_as_string(value)) : juce::String();
    }

    // Collects a parameter's lv2:scalePoint nodes as (rdfs:label, rdf:value parsed as float) pairs
    // for valueOf.
    Labels scalePointsOf(const LilvNode* parameter) const
    {
        Labels labels;
        const Node scalePoint(lilv_new_uri(world, LV2_CORE__scalePoint));
        LilvNodes* points = lilv_world_find_nodes(world, parameter, scalePoint, nullptr);
        LILV_FOREACH(nodes, i, points)
        {
            const LilvNode* point = lilv_nodes_get(points, i);
            labels.emplace_back(stringOf(point, rdfsLabel), stringOf(point, rdfValue).getFloatValue());
        }
        lilv_nodes_free(points);
        return labels;
    }
};

namespace
{
// One activated plug-in whose ports stay connected for its whole life. The buffers the plug-in
// points into live in vectors sized once in connectPorts.
class Instance : public Plugin
{
public:
    // On failure the constructor sets error and leaves instance null. valid() reports this, and
    // World::instantiate then drops the object.
    Instance(World::State& worldState, const LilvPlugin* lilvPlugin, double sampleRate, int maxBlock,
             std::string& error)
        : world(worldState)
        , plugin(lilvPlugin)
        , maxBlockSize(maxBlock)
        , rate(static_cast<float>(sampleRate))
    {
        auto& urids = world.urids;
        // The options array ends with an entry whose key is 0 and whose value is null.
        const LV2_Options_Option endOfOptions{ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr };
        // Both block lengths point at maxBlockSize and the rate points at rate. These are members,
        // so they stay readable for as long as the plug-in keeps the options.
        options = { { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t),
                      urids.map(LV2_ATOM__Int), &maxBlockSize },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t),
                      urids.map(LV2_ATOM__Int), &maxBlockSize },
                    { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_PARAMETERS__sampleRate), sizeof(float),
                      urids.map(LV2_ATOM__Float), &rate },
                    endOfOptions };
        // boundedBlockLength carries no data. It tells the plug-in that no block is longer than
        // maxBlockLength.
        features = { { LV2_URID__map, &urids.mapFeature },
                     { LV2_URID__unmap, &urids.unmapFeature },
                     { LV2_OPTIONS__options, options.data() },
                     { LV2_BUF_SIZE__boundedBlockLength, nullptr } };
        // featureList is the null-terminated pointer array that lilv_plugin_instantiate takes. It
        // points into features, which is not resized afterwards.
        for (auto& f : features)
            featureList.push_back(&f);
        featureList.push_back(nullptr);

        // Every required feature not among the four offered is named, as "needs A, B", and the
        // plug-in is not instantiated.
        LilvNodes* required = lilv_plugin_get_required_features(plugin);
        LILV_FOREACH(nodes, i, required)
        {
            const juce::String uri = lilv_node_as_uri(lilv_nodes_get(required, i));
            bool offered = false;
            for (const auto& f : features)
                offered = offered || uri == f.URI;
            if (!offered)
                error += (error.empty() ? "needs " : ", ") + uri.toStdString();
        }
        lilv_nodes_free(required);
        if (!error.empty())
            return;

        instance = lilv_plugin_instantiate(plugin, sampleRate, featureList.data());
        if (instance == nullptr)
        {
            error = "instantiate failed";
            return;
        }
        // Ports are connected and patch parameters found before activation. connectPorts also
        // writes an empty sequence into each event input.
        connectPorts();
        findPatchParameters();
        lilv_instance_activate(instance);
    }

    // Deactivation comes before free, and only when instantiation succeeded.
    ~Instance() override
    {
        if (instance != nullptr)
        {
            lilv_instance_deactivate(instance);
            lilv_instance_free(instance);
        }
    }

    bool valid() const noexcept { return instance != nullptr; }
    int numAudioInputs() const override { return static_cast<int>(audioInputs.size()); }
    int numAudioOutputs() const override { return static_cast<int>(audioOutputs.size()); }

    // Each name is tried as a control input, then as a writable patch parameter, then as Bypass on
    // the lv2:enabled port. A name that none of them takes, or whose text none can read, goes into
    // the comma-separated result.
    std::string configure(const Settings& settings) override
    {
        std::string missing;
        for (const auto& [name, text] : settings)
        {
            if (!setControl(name, text) && !queuePatchSet(name, text) && !setBypass(name, text))
                missing += (missing.empty() ? "" : ", ") + name.toStdString();
        }
        return missing;
    }

    // Port connections are kept across the cycle, so nothing is reconnected.
    void restart() override
    {
        lilv_instance_deactivate(instance);
        lilv_instance_activate(instance);
    }

    // channels[c] serves input c and output c at once, so channels must hold as many pointers as
    // the larger port count. numSamples must not exceed maxBlockSize, the size of spare and the
    // length the options promised.
    void run(float* const* channels, int numSamples) override
    {
        // What a host does every block: point the audio ports at this block's buffers, give the
        // event output its capacity back, and hand over any queued events.
        for (std::size_t c = 0; c < audioInputs.size(); ++c)
            lilv_instance_connect_port(instance, audioInputs[c], channels[c]);
        for (std::size_t c = 0; c < audioOutputs.size(); ++c)
            lilv_instance_connect_port(instance, audioOutputs[c], channels[c]);
        for (auto& out : eventOutputs)
        {
            auto* atom = reinterpret_cast<LV2_Atom*>(out.data());
            // The output capacity is given back as a Chunk of the free space after its header. An
            // 8192-word buffer gives 65536 − 8 = 65528 bytes.
            atom->size = static_cast<uint32_t>(out.size() * sizeof(std::uint64_t) - sizeof(LV2_Atom));
            atom->type = chunkType;
        }

        lilv_instance_run(instance, static_cast<uint32_t>(numSamples));

        // The plug-in read the queued events in this block, so each input is reset to an empty
        // sequence and they are not sent again. queued is kept, so the next queuePatchSet resends
        // every value set so far.
        if (patchSetsQueued)
        {
            for (auto& in : eventInputs)
                writeSequence(in, {});
            patchSetsQueued = false;
        }
    }

private:
    // A control input port: its name, the scale point labels of its values, and its index into
    // controlValues.
    struct Control
    {
        juce::String name;
        Labels labels;
        uint32_t index;
    };
    // A writable parameter, matched by its rdfs:label and sent as patch:Set with urid as the
    // property.
    struct PatchParameter
    {
        juce::String label;
        LV2_URID urid;
        Labels labels;
    };

    // Sorts each port by class and connects every one, so that no port is left unconnected when
    // run is called.
    void connectPorts()
    {
        auto* w = world.world;
        const Node audio(lilv_new_uri(w, LV2_CORE__AudioPort)),
            control(lilv_new_uri(w, LV2_CORE__ControlPort)), input(lilv_new_uri(w, LV2_CORE__InputPort)),
            atomPort(lilv_new_uri(w, LV2_ATOM__AtomPort));

        const auto numPorts = lilv_plugin_get_num_ports(plugin);
        // controlValues has a slot for every port, not only control ones, so a port index reads
        // its own slot. It is never resized later, so the connected pointers stay valid.
        controlValues.assign(numPorts, 0.0f);
        std::vector<float> defaults(numPorts, 0.0f);
        // lilv gives NaN for a port without a default, and such ports are set to 0 below.
        lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
        // spare holds maxBlockSize frames. CV and unknown ports all share it.
        spare.assign(static_cast<std::size_t>(maxBlockSize), 0.0f);
        chunkType = world.urids.map(LV2_ATOM__Chunk);

        // When present, lv2:enabled is a control input that setBypass drives inverted.
        const Node enabled(lilv_new_uri(w, LV2_CORE_PREFIX "enabled"));
        if (const LilvPort* port = lilv_plugin_get_port_by_designation(plugin, input, enabled))
            enabledPort = lilv_port_get_index(plugin, port);

        for (uint32_t i = 0; i < numPorts; ++i)
        {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
            const bool isInput = lilv_port_is_a(plugin, port, input);
            if (lilv_port_is_a(plugin, port, audio))
                (isInput ? audioInputs : audioOutputs).push_back(i);
            else if (lilv_port_is_a(plugin, port, control))
            {
                controlValues[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
                lilv_instance_connect_port(instance, i, &controlValues[i]);
                if (isInput)
                    controls.push_back({ nameOf(port), labelsOf(port), i });
            }
            else if (lilv_port_is_a(plugin, port, atomPort))
            {
                // Each atom port gets 8192 words (64 KiB) of its own, 8-byte aligned as atoms
                // require.
                auto& buffer = (isInput ? eventInputs : eventOutputs).emplace_back(8192, 0);
                if (isInput)
                    writeSequence(buffer, {});
                lilv_instance_connect_port(instance, i, buffer.data());
            }
            else // CV and anything else: a buffer of its own that nothing reads
                lilv_instance_connect_port(instance, i, spare.data());
        }
    }

    // lilv_port_get_name returns a new node, which Node frees after the copy.
    juce::String nameOf(const LilvPort* port) const
    {
        const Node name(lilv_port_get_name(plugin, port));
        return juce::String::fromUTF8(lilv_node_as_string(name));
    }

    // Returns the scale points of a control port as (label, value) pairs for valueOf.
    Labels labelsOf(const LilvPort* port) const
    {
        Labels labels;
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        LILV_FOREACH(scale_points, i, points)
        {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            labels.emplace_back(
                juce::String::fromUTF8(lilv_node_as_string(lilv_scale_point_get_label(point))),
                lilv_node_as_float(lilv_scale_point_get_value(point)));
        }
        lilv_scale_points_free(points);
        return labels;
    }

    // Lists every parameter named patch:writable on the plug-in's URI. Each keeps its label, its
    // URID in the shared map and its scale points. A parameter without an rdfs:label gets an empty
    // label.
    void findPatchParameters()
    {
        auto* w = world.world;
        const Node writable(lilv_new_uri(w, LV2_PATCH__writable));
        LilvNodes* parameters = lilv_world_find_nodes(w, lilv_plugin_get_uri(plugin), writable, nullptr);
        LILV_FOREACH(nodes, i, parameters)
        {
            const LilvNode* parameter = lilv_nodes_get(parameters, i);
            patchParameters.push_back({ world.stringOf(parameter, rdfsLabel),
                                        world.urids.map(lilv_node_as_uri(parameter)),
                                        world.scalePointsOf(parameter) });
        }
        lilv_nodes_free(parameters);
    }

    // The first control with exactly that name wins. The value reaches the plug-in at the next
    // run, because the port reads controlValues directly.
    bool setControl(const juce::String& name, const juce::String& text)
    {
        for (const auto& c : controls)
            if (c.name == name)
            {
                const auto value = valueOf(text, c.labels);
                if (value.has_value())
                    controlValues[c.index] = *value;
                return value.has_value();
            }
        return false;
    }

    /** "Bypass" on a plug-in without such a parameter: its lv2:enabled port, the other way round,
        as hosts show that port. */
    bool setBypass(const juce::String& name, const juce::String& text)
    {
        // The text is read without labels, so only numbers and On/Off count. Any value above 0.5
        // disables the plug-in: "1" sets the port to 0 and "Off" sets it to 1.
        const auto value = valueOf(text, {});
        if (name != "Bypass" || !enabledPort.has_value() || !value.has_value())
            return false;
        controlValues[*enabledPort] = *value > 0.5f ? 0.0f : 1.0f;
        return true;
    }

    // Returns false when there are no event inputs, so configure falls back to setBypass. Setting
    // the same parameter twice replaces its value in queued, and every input is rewritten with all
    // of queued.
    bool queuePatchSet(const juce::String& name, const juce::String& text)
    {
        for (const auto& p : patchParameters)
            if (p.label == name)
            {
                const auto value = valueOf(text, p.labels);
                if (!value.has_value() || eventInputs.empty())
                    return false;
                queued[p.urid] = *value;
                for (auto& in : eventInputs)
                    writeSequence(in, queued);
                patchSetsQueued = true;
                return true;
            }
        return false;
    }

    /** An event sequence in `buffer`: one patch:Set per (parameter, value), at frame 0. */
    void writeSequence(std::vector<std::uint64_t>& buffer, const std::map<LV2_URID, float>& patchSets)
    {
        auto& urids = world.urids;
        LV2_Atom_Forge forge;
        // The forge maps its atom types through the same UridMap, so its ids agree with the
        // plug-in's.
        lv2_atom_forge_init(&forge, &urids.mapFeature);
        lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(buffer.data()),
                                  buffer.size() * sizeof(std::uint64_t));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        for (const auto& [parameter, value] : patchSets)
        {
            lv2_atom_forge_frame_time(&forge, 0);
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object(&forge, &object, 0, urids.map(LV2_PATCH__Set));
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
            lv2_atom_forge_urid(&forge, parameter);
            lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
            lv2_atom_forge_float(&forge, value);
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
    }

    World::State& world;
    const LilvPlugin* plugin;
    // These are int32_t and float because the options hand them over as atom:Int and atom:Float.
    int32_t maxBlockSize;
    float rate;
    std::vector<LV2_Options_Option> options;
    std::vector<LV2_Feature> features;
    std::vector<const LV2_Feature*> featureList;
    LilvInstance* instance = nullptr;

    std::vector<uint32_t> audioInputs, audioOutputs;
    std::vector<Control> controls;
    std::vector<float> controlValues, spare;
    std::vector<PatchParameter> patchParameters;
    std::vector<std::vector<std::uint64_t>> eventInputs, eventOutputs;
    // Holds every patch parameter value set so far, by URID. It is never cleared.
    std::map<LV2_URID, float> queued;
    // True from a queuePatchSet until the end of the next run.
    bool patchSetsQueued = false;
    std::optional<uint32_t> enabledPort;
    LV2_URID chunkType = 0;
};
} // namespace

World::World()
    : state(std::make_unique<State>())
{
}

World::~World() = default;

// Loads only the *.lv2 directories directly inside the folder, not deeper. The trailing slash
// makes each one a directory URI for lilv.
void World::addBundlesIn(const juce::File& folder)
{
    for (const auto& bundle : folder.findChildFiles(juce::File::findDirectories, false, "*.lv2"))
    {
        const Node uri(
            lilv_new_file_uri(state->world, nullptr, (bundle.getFullPathName() + "/").toRawUTF8()));
        lilv_world_load_bundle(state->world, uri);
    }
}

bool World::has(const juce::String& uri) const
{
    return state->find(uri) != nullptr;
}

// error reads "not installed" for an unknown URI; otherwise the Instance sets it.
std::unique_ptr<Plugin> World::instantiate(const juce::String& uri, double sampleRate, int maxBlockSize,
                                           std::string& error)
{
    const LilvPlugin* plugin = state->find(uri);
    if (plugin == nullptr)
    {
        error = "not installed";
        return nullptr;
    }
    auto instance = std::make_unique<Instance>(*state, plugin, sampleRate, maxBlockSize, error);
    if (!instance->valid())
        return nullptr;
    return instance;
}
} // namespace directlv2
