-- One step of a session's life in Ardour, run headless by ardour7-lua or ardour8-lua; the test runs
-- each step in a fresh process, as a user would open Ardour again:
--
--   ardour8-lua -- zelto_session.lua <step> <session folder> <session name> [key=value ...]
--
--   tone    new 48 kHz session, one stereo track "Tone" playing a region of a steady sine that
--           Ardour's own SinGen renders (frequency=, gain=, seconds=); exports "input"
--   insert  adds Zelto (format=VST3|LV2) before the track's fader, shows its parameters as loaded,
--           sets it (preset=<name> for an LV2 factory preset, then set=<label>=<value> for each
--           parameter, a VST3's normalised, an LV2's in its own units), saves the session,
--           exports "first"
--   reopen  opens the saved session, shows Zelto's parameters as Ardour sees them (save=yes: then
--           saves it), exports "second" (label=<name>: under that name)
--   close   opens the saved session, runs it briefly and closes it
--   zelto=none runs insert, reopen or close as a control: without adding Zelto, or with it taken out
--
-- Exports cover [0, export=) seconds of the master bus into <session folder>/export-out/<name>.wav.
-- The test reads the lines below as they come: "latency <samples>", "loaded|param <index> <label>
-- <value>", "range <label>|<lowest>|<highest>|<logarithmic>",
-- "exporting <name>", "step done", "closing session", "session closed"; a Lua error ends the step
-- without "step done".

io.stdout:setvbuf("no")

local step, folder, name = arg[1], arg[2], arg[3]
local rate = 48000
local exportPreset = "5e6b0d2a-6c1f-4b55-9a3e-2f7c1f0a7e01" -- float-wav.preset in the test's HOME

local options, settings = {}, {}
for i = 4, #arg do
    local key, value = arg[i]:match("^([^=]+)=(.*)$")
    assert(key, "bad argument: " .. arg[i])
    if key == "set" then
        local label, number = value:match("^(.+)=([^=]+)$")
        settings[#settings + 1] = { label = label, value = tonumber(number) }
    else
        options[key] = value
    end
end

local function number(key)
    return assert(tonumber(options[key]), "missing " .. key .. "=")
end

local function zeltoInfo(format)
    assert(format == "VST3" or format == "LV2", "format= must be VST3 or LV2")
    local wanted = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2
    local found = {}
    for info in ARDOUR.LuaAPI.list_plugins():iter() do
        if info.type == wanted and info.name == "KIV ZELTO" then
            found[info.unique_id] = info
        end
    end
    local ids = {}
    for id in pairs(found) do ids[#ids + 1] = id end
    assert(#ids == 1, string.format("Ardour finds %d %s plug-ins named KIV ZELTO", #ids, format))
    return found[ids[1]]
end

local function toneTrack()
    local route = Session:route_by_name("Tone")
    assert(not route:isnil(), "no track Tone")
    return route:to_track()
end

local function zeltoOn(track)
    for i = 0, 16 do
        local proc = track:nth_plugin(i)
        if proc:isnil() then break end
        if proc:name() == "KIV ZELTO" then return proc end
    end
    error("Zelto is not on the track", 0)
end

-- The latency Ardour compensates for, then each input parameter as Ardour's controls hold it
-- ("<tag> <index> <label> <value>"): the VST3's normalised 0..1, the LV2 control ports' in their
-- own units, each LV2 port also with its range and scale ("range <label>|<lowest>|<highest>|<log>";
-- Ardour's Lua does not show a control's unit).
local function showParameters(proc, tag)
    print(string.format("latency %d", proc:signal_latency()))
    local plugin = proc:to_insert():plugin(0)
    local lv2 = proc:to_insert():type() == ARDOUR.PluginType.LV2
    for i = 0, plugin:parameter_count() - 1 do
        local control = plugin:nth_parameter(i, true)
        if plugin:parameter_is_control(control) and plugin:parameter_is_input(control) then
            local label = plugin:parameter_label(control)
            print(string.format("%s %d %s %.7f", tag or "param", i, label, ARDOUR.LuaAPI.get_processor_param(proc, i)))
            if lv2 and not tag then
                local _, described = plugin:get_parameter_descriptor(control, ARDOUR.ParameterDescriptor())
                local desc = described[2]
                print(string.format("range %s|%.7g|%.7g|%s", label, desc.lower, desc.upper, tostring(desc.logarithmic)))
            end
        end
    end
end

-- First parameter with the label: JUCE's VST3 wrapper adds a host "Bypass" after the plug-in's own.
local function setParameter(proc, label, value)
    local plugin = proc:to_insert():plugin(0)
    for i = 0, plugin:parameter_count() - 1 do
        if plugin:parameter_label(plugin:nth_parameter(i, true)) == label then
            assert(ARDOUR.LuaAPI.set_processor_param(proc, i, value), "Ardour refuses " .. label)
            return
        end
    end
    error("no parameter " .. label, 0)
end

local function export(label)
    local job = Session:simple_export()
    job:set_folder(folder .. "/export-out")
    job:set_name(label)
    job:set_range(0, rate * number("export"))
    assert(job:set_preset(exportPreset), "Ardour does not know the float WAV export preset")
    print("exporting " .. label)
    assert(job:run_export(), "export " .. label .. " failed")
    print("exported " .. label)
end

local function save()
    assert(Session:save_state("", false, false, false, false, false) == 0, "saving failed")
    print("saved")
end

local function open()
    assert(load_session(folder, name), "cannot open " .. folder)
end

-- Plug-ins pick up parameter changes with the audio blocks that follow.
local function letItRun()
    ARDOUR.LuaAPI.wait_for_process_callback(20, 5000)
end

local steps = {}

function steps.tone()
    assert(create_session(folder, name, rate), "cannot create " .. folder)
    local track = Session:new_audio_track(2, 2, nil, 1, "Tone", ARDOUR.PresentationInfo.max_order,
        ARDOUR.TrackMode.Normal, false):front()
    -- SinGen eases its gain in unless the step is below 0.02 (-34 dB): a quieter tone is steady at once.
    local sine = ARDOUR.LuaAPI.new_plugin(Session, "SinGen", ARDOUR.PluginType.Lua, "")
    assert(not sine:isnil(), "Ardour's SinGen is missing")
    track:add_processor_by_index(sine, 0, nil, true)
    ARDOUR.LuaAPI.set_processor_param(sine, 0, number("frequency"))
    ARDOUR.LuaAPI.set_processor_param(sine, 1, number("gain"))
    -- The tone goes to disk once, so that every export plays back the very same samples.
    local region = track:bounce_range(0, rate * number("seconds"), ARDOUR.InterThreadInfo(),
        track:main_outs(), false, "tone")
    assert(not region:isnil(), "bounce failed")
    track:remove_processor(sine, nil, true)
    track:playlist():add_region(region, Temporal.timepos_t(0), 1, false, 0, 0, false)
    save()
    export("input")
end

-- zelto=none: the step as a control, with Zelto out of the chain (for a step that crashed).
local withZelto = options.zelto ~= "none"

local function takeZeltoOut()
    toneTrack():remove_processor(zeltoOn(toneTrack()), nil, true)
end

function steps.insert()
    open()
    if not withZelto then
        save()
        export("first")
        return
    end
    local info = zeltoInfo(options.format)
    print("plug-in " .. info.unique_id .. " " .. info.path)
    local proc = ARDOUR.LuaAPI.new_plugin(Session, info.unique_id, info.type, "")
    assert(not proc:isnil(), "Ardour cannot load Zelto")
    toneTrack():add_processor_by_index(proc, 0, nil, true)
    showParameters(proc, "loaded")
    if options.preset then
        local plugin = proc:to_insert():plugin(0)
        local preset = plugin:preset_by_label(options.preset)
        assert(preset, "Ardour lists no preset " .. options.preset)
        assert(plugin:load_preset(preset), "Ardour cannot load preset " .. options.preset)
    end
    for _, setting in ipairs(settings) do
        setParameter(proc, setting.label, setting.value)
    end
    letItRun()
    showParameters(proc)
    save()
    export("first")
end

function steps.reopen()
    open()
    if withZelto then
        -- A plug-in that takes values from its saved state may tell Ardour of them as it runs.
        letItRun()
        showParameters(zeltoOn(toneTrack()))
        if options.save == "yes" then save() end
    else
        takeZeltoOut()
    end
    export(options.label or "second")
end

function steps.close()
    open()
    if withZelto then showParameters(zeltoOn(toneTrack())) else takeZeltoOut() end
    letItRun()
end

-- Everything that holds on to the session lives inside this call, so that it is gone before the
-- session is: Lua objects that outlive close_session() crash Ardour 7.3 when they are collected.
local function run()
    assert(steps[step], "unknown step " .. tostring(step))
    steps[step]()
end

run()
print("step done")
collectgarbage()
collectgarbage()
print("closing session")
close_session()
print("session closed")
