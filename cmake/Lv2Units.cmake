# Run after JUCE has written an LV2 bundle's description (cmake -P, with BUNDLE and URI set):
# adds the units that JUCE's description leaves out, so that a host shows "Mid Freq" in Hz and
# "Mid Gain" in dB (Ardour, for one, prints its controls' values by their unit). JUCE writes each
# parameter as <URI:id>; units.ttl describes the same subjects, and the manifest names it with
# rdfs:seeAlso as it names dsp.ttl.
#
# A logarithmic scale is not described: LV2 defines lv2:portProperty pprop:logarithmic for ports
# only (lv2_validate rejects it on a parameter), and neither Ardour 7 and 8 nor jalv reads a scale
# for the parameters that JUCE's LV2 wrapper writes.
set(units hpFreq=hz lsFreq=hz lsGain=db bellFreq=hz bellGain=db hsFreq=hz hsGain=db lpFreq=hz)

set(ttl "@prefix plug:  <${URI}:> .
@prefix units: <http://lv2plug.in/ns/extensions/units#> .
")
foreach(entry IN LISTS units)
    string(REGEX MATCH "^([A-Za-z]+)=([a-z]+)$" matched "${entry}")
    string(APPEND ttl "\nplug:${CMAKE_MATCH_1}\n\tunits:unit units:${CMAKE_MATCH_2} .\n")
endforeach()
file(WRITE "${BUNDLE}/units.ttl" "${ttl}")

# JUCE writes the manifest anew whenever the library is linked; name units.ttl in it once.
set(seeAlso "\n<${URI}> <http://www.w3.org/2000/01/rdf-schema#seeAlso> <units.ttl> .\n")
file(READ "${BUNDLE}/manifest.ttl" manifest)
string(FIND "${manifest}" "<units.ttl>" named)
if(named EQUAL -1)
    file(APPEND "${BUNDLE}/manifest.ttl" "${seeAlso}")
endif()
