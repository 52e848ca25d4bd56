/*
 * For each ranged parameter, patches the restored tree so that the parameter's current value
 * stands wherever the tree gives it a non-finite value or does not name it at all.
 */
#include "state/StateRestore.h"

namespace StateRestore
{
namespace
{
const juce::Identifier paramType{ "PARAM" };
const juce::Identifier idProperty{ "id" };
const juce::Identifier valueProperty{ "value" };
} // namespace

void keepCurrentValuesWhereMissingOrNonFinite(juce::ValueTree& tree,
                                              juce::AudioProcessorValueTreeState& state)
{
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter);
        if (ranged == nullptr)
            continue;

        // convertFrom0to1 turns the normalized getValue into the range's own units, the form the
        // tree's value properties hold.
        const auto current = ranged->convertFrom0to1(ranged->getValue());
        bool mentioned = false;

        for (auto child : tree)
        {
            // JUCE binds a parameter to any child that carries its id, whatever the child's type.
            if (child.getProperty(idProperty).toString() != ranged->paramID)
                continue;

            mentioned = true;
            // A child with no value property is left untouched.
            if (child.hasProperty(valueProperty) &&
                !std::isfinite(static_cast<double>(child.getProperty(valueProperty))))
                child.setProperty(valueProperty, current, nullptr);
        }

        // A PARAM child with the id and current value, so the restore finds the parameter and
        // keeps its value.
        if (!mentioned)
            tree.appendChild(
                juce::ValueTree(paramType, { { idProperty, ranged->paramID }, { valueProperty, current } }),
                nullptr);
    }
}
} // namespace StateRestore
