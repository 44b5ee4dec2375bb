/*
 * Packs the message table at compile time into one read-only byte block and finds texts by walking
 * that block. The block holds a signature, then for each entry its id, its text and a zero byte,
 * and last an end marker. A lookup starts just past the signature and compares ids one after
 * another; an id that is not there gets the fallback text. The compile-time check on the table is
 * what lets the walk run without bounds checks, so the checker, the builder and the walk must
 * agree on the layout.
 */
#include "runtime/errors/message_catalog.hpp"

#include <array>
#include <cstddef>
#include <string_view>

namespace torvelin::runtime {
namespace {

// The form the table is written in; lookups read the packed block, not these entries.
struct CatalogEntry {
    std::uint16_t id;
    std::string_view text;  // code page 437; written byte for byte, line ends included
};

// Every text the run time writes, in ascending id order. An accented letter is a hex escape of its
// code page 437 byte and always ends its literal, so that a following letter cannot join it.
// clang-format off
constexpr CatalogEntry catalog_entries[] = {
    {0x1002, "Erreur de syntaxe"},
    {0x1003, "RETURN sans GOSUB"},
    {0x1004, "Donn\x82" "es \x82" "puis\x82" "es"},
    {0x1005, "Appel de fonction interdit"},
    {0x1006, "D\x82" "passement de capacit\x82"},
    {0x1007, "M\x82" "moire insuffisante"},
    {0x1009, "Indice en dehors des limites"},
    {0x100A, "Cette d\x82" "finition existe d\x82" "j\x85"},
    {0x100B, "Division par z\x82" "ro"},
    {0x100D, "Types incompatibles"},
    {0x100E, "Espace pour cha\x8C" "nes satur\x82"},
    {0x1010, "Formule de cha\x8C" "ne trop complexe"},
    {0x1013, "RESUME absent"},
    {0x1014, "RESUME sans erreur"},
    {0x1018, "D\x82" "lai d'attente du p\x82" "riph\x82" "rique \x82" "coul\x82"},
    {0x1019, "D\x82" "faillance du p\x82" "riph\x82" "rique"},
    {0x101B, "Attente papier"},
    {0x1027, "CASE ELSE attendu"},
    {0x1028, "Variable requise"},
    {0x1032, "D\x82" "bordement de champ avec FIELD"},
    {0x1033, "Erreur interne"},
    {0x1034, "Nom ou num\x82" "ro de fichier incorrect"},
    {0x1035, "Fichier non trouv\x82"},
    {0x1036, "Mode d'acc\x8A" "s au fichier incorrect"},
    {0x1037, "Fichier d\x82" "j\x85" " ouvert"},
    {0x1038, "Instruction FIELD active"},
    {0x1039, "Erreur d'entr\x82" "e/sortie sur p\x82" "riph\x82" "rique"},
    {0x103A, "Ce fichier existe d\x82" "j\x85"},
    {0x103B, "Longueur d'enregistrement incorrecte"},
    {0x103D, "Disque satur\x82"},
    {0x103E, "Entr\x82" "e hors des limites du fichier"},
    {0x103F, "Num\x82" "ro d'enregistrement incorrect"},
    {0x1040, "Nom de fichier incorrect"},
    {0x1043, "Trop de fichiers"},
    {0x1044, "P\x82" "riph\x82" "rique non disponible"},
    {0x1045, "D\x82" "passement de capacit\x82" " du tampon de communication"},
    {0x1046, "Acc\x8A" "s refus\x82"},
    {0x1047, "Disque non pr\x88" "t"},
    {0x1048, "Disque d\x82" "fectueux"},
    {0x1049, "Caract\x82" "ristique avanc\x82" "e non disponible"},
    {0x104A, "RENAME sur disque diff\x82" "rent"},
    {0x104B, "Erreur de chemin d'acc\x8A" "s/d'acc\x8A" "s au fichier"},
    {0x104C, "Chemin d'acc\x8A" "s introuvable"},
    {0x10FF, "Erreur non imprimable"},
    {0x8000, "Recommencer depuis le d\x82" "but"},
    {0x8001, "octets libres\r"},
    {0x8006, "Initialisation de la g\x82" "n\x82" "ration de nombres al\x82" "atoires "
             "(-32768 \x85" " 32767)"},
    {0x8007, "Appuyez sur une touche pour retourner au syst\x8A" "me"},
    {0x8008, " dans "},
    {0x8009, " de "},
    {0x800A, "ligne "},
    {0x800B, "module "},
    {0x800C, " \x85" " l'adresse "},
    {0x800D, "*Rupture*"},
    {0x9000, "Espace pour cha\x8C" "nes alt\x82" "r\x82"},
    {0x9005, "Erreur dans un fichier EXE"},
    {0x9006, "STOP"},
    {0x9007, "Pile satur\x82" "e"},
    {0x9400, "Pas de num\x82" "ro de ligne dans "},
    {0x9800, "Version de DOS 2.10 ou ult\x82" "rieure requise"},
    {0x9801, "Erreur durant l'initialisation de l'ex\x82" "cution"},
    {0x9802, "M\x82" "moire insuffisante"},
    {0x9803, "Erreur dans la zone m\x82" "moire allou\x82" "e au DOS"},
    {0x9804, "Pile lointaine alt\x82" "r\x82" "e"},
    {0x9A00, "R6000\r\n- d\x82" "passement de capacit\x82" " de la pile\r\n"},
    {0x9A02, "R6002\r\n- virgule flottante non charg\x82" "e\r\n"},
    {0x9A03, "R6003\r\n- entier divis\x82" " par 0\r\n"},
    {0x9A08, "R6008\r\n- manque d'espace pour les arguments\r\n"},
    {0x9A09, "R6009\r\n- manque d'espace pour l'environnement\r\n"},
    {0x9A0C, "R6012\r\n- utilisation interdite du pointeur rapproch\x82" "\r\n"},
    {0x9A0D, "R6013\r\n- utilisation interdite du pointeur \x82" "loign\x82" "\r\n"},
    {0x9A0E, "R6014\r\n- rencontr\x82" " contr\x93" "le-RUPTURE\r\n"},
    {0x9A0F, "R6015\r\n- interruption inattendue\r\n"},
    {0x9AFF, "\r\nerreur d'ex\x82" "cution "},
};
// clang-format on

constexpr std::string_view signature = "<<FMSG>>";
// Stored like an entry's id but with no text after it.
constexpr std::uint16_t end_marker = 0xFFFF;

// The walk below ends at the end marker and falls back to 10FFh, so the table must hold 10FFh, no
// text may hold a zero byte and no id may be the marker.
constexpr bool entries_are_well_formed() {
    bool has_fallback = false;
    // Starting from 0 also refuses an id of 0. The strict order refuses duplicates, of which the
    // walk would only ever find the first.
    std::uint32_t previous = 0;
    for (const auto& entry : catalog_entries) {
        if (entry.id <= previous || entry.id == end_marker) return false;
        // A zero byte inside a text would end it early, and the walk would take the bytes after it
        // for the next id.
        if (entry.text.find('\0') != std::string_view::npos) return false;
        has_fallback = has_fallback || entry.id == message::unprintable_error;
        previous = entry.id;
    }
    return has_fallback;
}
// A table that breaks one of these rules stops the build, so lookups need not test for it.
static_assert(entries_are_well_formed());

// Must count exactly the bytes that build_block() writes. The entry 9006h, "STOP", takes 2 + 4 + 1
// = 7 bytes; the final 2 are the end marker.
constexpr std::size_t block_size() {
    std::size_t size = signature.size();
    for (const auto& entry : catalog_entries) size += 2 + entry.text.size() + 1;
    return size + 2;
}

constexpr std::array<std::uint8_t, block_size()> build_block() {
    std::array<std::uint8_t, block_size()> block{};
    std::size_t at = 0;
    // Low byte first, whatever the host's byte order: 9006h is stored as 06h 90h. The walk reads
    // ids back the same way.
    const auto put_id = [&](std::uint16_t id) {
        block[at++] = static_cast<std::uint8_t>(id & 0xFF);
        block[at++] = static_cast<std::uint8_t>(id >> 8);
    };
    for (char c : signature) block[at++] = static_cast<std::uint8_t>(c);
    for (const auto& entry : catalog_entries) {
        put_id(entry.id);
        // Where char is signed, an accented letter such as 82h is negative; the cast keeps its
        // byte value.
        for (char c : entry.text) block[at++] = static_cast<std::uint8_t>(c);
        // This zero byte is the only mark of where a text ends, as no length is stored.
        block[at++] = 0;
    }
    put_id(end_marker);
    return block;
}

// Lives for the whole program, so spans and pointers into it stay valid.
constexpr auto catalog_block = build_block();

// The text of the entry with the id, or nothing when the end marker comes first.
const std::uint8_t* find_text(std::uint16_t message_id) {
    // The signature has no zero byte after it, so the first id follows it directly.
    std::size_t at = signature.size();
    for (;;) {
        const auto id =
            static_cast<std::uint16_t>(catalog_block[at] | (catalog_block[at + 1] << 8));
        at += 2;
        // The marker is tested before the match, so a request for FFFFh gives nullptr instead of a
        // pointer past the end of the block.
        if (id == end_marker) return nullptr;
        if (id == message_id) return &catalog_block[at];
        while (catalog_block[at] != 0) ++at;
        // Steps over the zero byte onto the low byte of the next id.
        ++at;
    }
}

}  // namespace

// The span covers the whole block, signature and end marker included.
std::span<const std::uint8_t> message_catalog_block() {
    return catalog_block;
}

Text lookup_message(std::uint16_t message_id) {
    // 1008h, for example, has no entry, so its first search gives nullptr and the second returns
    // the 10FFh text. The second search cannot fail, because the table check demands that entry.
    const std::uint8_t* text = find_text(message_id);
    if (text == nullptr) text = find_text(message::unprintable_error);
    // Copies up to the zero byte, so the caller gets a text of its own that it may extend.
    return Text(reinterpret_cast<const char*>(text));
}

}  // namespace torvelin::runtime
