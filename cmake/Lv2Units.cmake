# Run after JUCE has written an LV2 bundle's description (cmake -P, with BUNDLE and URI set):
# adds the units and scales that JUCE's description leaves out, so that a host's generic controls
# and automation lanes show "Mid Freq" as a logarithmic slider in Hz rather than a linear one on
# which 1 kHz sits at 5 %. JUCE writes each parameter as <URI:id>; this file describes the same
# subjects in units.ttl, which the manifest names with rdfs:seeAlso as it names dsp.ttl.
#
# The table: parameter ID, its unit and, for the frequencies, a logarithmic scale. LV2 hosts read
# lv2:portProperty on parameters as on ports (JUCE writes lv2:enumeration there too).
set(units
    hpFreq=hz,log lsFreq=hz,log lsGain=db bellFreq=hz,log bellGain=db hsFreq=hz,log hsGain=db lpFreq=hz,log)

set(ttl "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .
@prefix plug:  <${URI}:> .
@prefix pprop: <http://lv2plug.in/ns/ext/port-props#> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
")
foreach(entry IN LISTS units)
    string(REGEX MATCH "^([A-Za-z]+)=([a-z]+)(,log)?$" matched "${entry}")
    string(APPEND ttl "\nplug:${CMAKE_MATCH_1}\n\tunits:unit units:${CMAKE_MATCH_2}")
    if(CMAKE_MATCH_3)
        string(APPEND ttl " ;\n\tlv2:portProperty pprop:logarithmic")
    endif()
    string(APPEND ttl " .\n")
endforeach()
file(WRITE "${BUNDLE}/units.ttl" "${ttl}")

# JUCE writes the manifest anew whenever the library is linked; name units.ttl in it once.
set(seeAlso "\n<${URI}> <http://www.w3.org/2000/01/rdf-schema#seeAlso> <units.ttl> .\n")
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<units.ttl>" named)
if(named EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl" "${seeAlso}")
endif()
