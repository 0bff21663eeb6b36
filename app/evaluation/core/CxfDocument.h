// A CxF3 document as the reference-file readers take it: the Target objects of its object
// collection with the texts of their colour values, its file information and the maker's custom
// resources. Element names are matched with their prefixes as written; namespace URIs are not
// examined. What a reader makes of the texts (precision, which values it keeps) is its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cxf {

// One colour element of an object and the texts of its value elements, in the order asked ("" for
// one that is missing or has no text).
struct Values {
    bool present = false;  // the colour element exists
    bool complete = false; // every value element exists
    std::vector<std::string> texts;
};

struct Spot {
    std::optional<std::string> name;
    std::optional<std::string> percentage;
};

struct Target {
    std::optional<std::string> id;
    Values lab;     // L, a, b ("cc:A" and "cc:B" taken for a missing "cc:a" and "cc:b")
    Values density; // red, green, blue, visual
    Values xyz;
    std::optional<std::string> spectrum;
    Values rgb;
    Values cmyk;
    Values cmykPlusN;
    std::vector<Spot> plusNSpots; // the spot colours of the CMYK+N element
    bool hasCustom = false;
    std::vector<Spot> customSpots;
    // The "Location" tags the program writes: "Row" the patch's place in its line, "Column" its
    // line, "Page" its page from 1; -1 where missing or not a number.
    int locationRow = -1, locationColumn = -1, locationPage = -1;
};

// A channel of the maker's channel information with all four attributes.
struct Channel {
    std::string name, L, a, b;
};

struct Document {
    std::optional<std::string> creator, creationDate, description;
    std::vector<Target> targets;
    bool hasCustomResources = false;
    std::vector<std::pair<std::string, std::string>> prismAttributes; // the maker's custom attributes
    std::vector<Channel> channels;
};

struct Rules {
    // Declaration lines and whatever follows the last ">" are cut off before parsing, the first
    // node is the root whatever its name, and an object type that begins with "Target" counts.
    // Otherwise the root must be "cc:CxF" and the object type exactly "Target".
    bool lenient = false;
};

// None when the bytes hold no XML document with a root.
std::optional<Document> readDocument(std::string_view bytes, const Rules& rules);

} // namespace cxf
