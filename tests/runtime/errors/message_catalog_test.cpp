/*
 * Pins the message catalogue from two sides: as a raw block of bytes and through lookup_message().
 * The block tests walk the layout entry by entry and compare chosen byte sequences, so a change of
 * order, encoding or terminator shows up even if lookups still work. The lookup tests then go
 * through the texts by error number or by id, and through ids that have no entry. Expected texts
 * with accents pass through cp437_bytes(), because the catalogue holds one byte per accented
 * letter.
 */
#include "runtime/errors/message_catalog.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runtime/common/run_time_error.hpp"
#include "tests/support/cp437_text.hpp"
#include "tests/support/error_numbers.hpp"

namespace torvelin::runtime {
namespace {

using testing_support::cp437_bytes;

struct Entry {
    std::uint16_t id;
    std::string_view text;
};

TEST(MessageCatalog, BlockIsSignatureThenZeroTerminatedEntriesInAscendingOrderThenTheMarker) {
    const auto block = message_catalog_block();
    // Eight signature bytes and the two-byte end marker are the least a block can hold; the check
    // also keeps the copy of the first eight bytes inside it.
    ASSERT_GE(block.size(), 10u);
    EXPECT_EQ(std::string(block.begin(), block.begin() + 8), "<<FMSG>>");

    std::size_t at = 8;
    // Starting from 0 with a strict comparison rules out an entry with id 0 as well as duplicates.
    std::uint32_t previous = 0;
    int entries = 0;
    for (;;) {
        // An assertion that ends the test, since the next line would otherwise read past the
        // block.
        ASSERT_LE(at + 2, block.size()) << "no end marker";
        // The low byte comes first: 02h 10h gives 1002h.
        const unsigned id = block[at] | (block[at + 1] << 8);
        at += 2;
        // Tested before the order check and the text scan, because the marker is not an entry and
        // no text follows it.
        if (id == 0xFFFF) break;
        EXPECT_GT(id, previous);
        previous = id;
        while (at < block.size() && block[at] != 0) ++at;
        ASSERT_LT(at, block.size()) << "text of " << std::hex << id << " has no zero byte";
        // Steps over the zero byte to the next id. An empty text would pass too, as the scan stops
        // at once on its zero.
        ++at;
        ++entries;
    }
    EXPECT_EQ(at, block.size()) << "bytes after the end marker";
    // The sum is 74. The 44 are the rows of the error table below; the other 30 are the rows of
    // the second table, from 8000h to 9AFFh. A new text therefore needs a new row and a new sum.
    EXPECT_EQ(entries, 44 + 20 + 9 + 1);  // errors, other entries, R6000 family, 9AFFh
}

// The s suffix keeps the zero bytes, at which a plain literal would be cut off. Some literals are
// split after a hexadecimal escape because the escape takes in every hexadecimal digit that
// follows: unsplit, "\x10" and the E of "Erreur" would be read as one number.
TEST(MessageCatalog, EntriesAreIdLowByteFirstThenTheTextAndAZero) {
    using namespace std::string_literals;
    const auto block = message_catalog_block();
    const std::string bytes(block.begin(), block.end());
    // clang-format off
    const std::string first = "\x02\x10" "Erreur de syntaxe" "\0"s;
    // The last entry is 9AFFh; its zero byte is followed directly by the end marker, FFh FFh.
    const std::string last = "\xFF\x9A\r\nerreur d'ex\x82" "cution " "\0\xFF\xFF"s;
    // Ids 800Ch, 1046h and 9A02h. The spaces and line ends at the edges of a text are part of it,
    // and è and é are the single bytes 8Ah and 82h.
    const std::string inside[] = {
        "\x0C\x80 \x85 l'adresse " "\0"s,
        "\x46\x10" "Acc\x8A" "s refus\x82" "\0"s,
        "\x02\x9A" "R6002\r\n- virgule flottante non charg\x82" "e\r\n" "\0"s,
    };
    // clang-format on
    EXPECT_EQ(bytes.substr(8, first.size()), first);
    EXPECT_EQ(bytes.substr(bytes.size() - last.size()), last);
    for (const auto& entry : inside) {
        SCOPED_TRACE(entry);
        EXPECT_NE(bytes.find(entry), std::string::npos);
    }
}

TEST(MessageCatalog, EveryRunTimeErrorHasItsText) {
    // Error 255 has an entry of its own, with the same words that a number without an entry gets.
    const std::vector<std::pair<int, std::string_view>> errors = {
        {2, "Erreur de syntaxe"},
        {3, "RETURN sans GOSUB"},
        {4, "Données épuisées"},
        {5, "Appel de fonction interdit"},
        {6, "Dépassement de capacité"},
        {7, "Mémoire insuffisante"},
        {9, "Indice en dehors des limites"},
        {10, "Cette définition existe déjà"},
        {11, "Division par zéro"},
        {13, "Types incompatibles"},
        {14, "Espace pour chaînes saturé"},
        {16, "Formule de chaîne trop complexe"},
        {19, "RESUME absent"},
        {20, "RESUME sans erreur"},
        {24, "Délai d'attente du périphérique écoulé"},
        {25, "Défaillance du périphérique"},
        {27, "Attente papier"},
        {39, "CASE ELSE attendu"},
        {40, "Variable requise"},
        {50, "Débordement de champ avec FIELD"},
        {51, "Erreur interne"},
        {52, "Nom ou numéro de fichier incorrect"},
        {53, "Fichier non trouvé"},
        {54, "Mode d'accès au fichier incorrect"},
        {55, "Fichier déjà ouvert"},
        {56, "Instruction FIELD active"},
        {57, "Erreur d'entrée/sortie sur périphérique"},
        {58, "Ce fichier existe déjà"},
        {59, "Longueur d'enregistrement incorrecte"},
        {61, "Disque saturé"},
        {62, "Entrée hors des limites du fichier"},
        {63, "Numéro d'enregistrement incorrect"},
        {64, "Nom de fichier incorrect"},
        {67, "Trop de fichiers"},
        {68, "Périphérique non disponible"},
        {69, "Dépassement de capacité du tampon de communication"},
        {70, "Accès refusé"},
        {71, "Disque non prêt"},
        {72, "Disque défectueux"},
        {73, "Caractéristique avancée non disponible"},
        {74, "RENAME sur disque différent"},
        {75, "Erreur de chemin d'accès/d'accès au fichier"},
        {76, "Chemin d'accès introuvable"},
        {255, "Erreur non imprimable"},
    };
    for (const auto& [number, text] : errors) {
        SCOPED_TRACE(number);
        EXPECT_EQ(lookup_message(testing_support::message_id_of_error(number)), cp437_bytes(text));
    }
}

TEST(MessageCatalog, PiecesOfReportsAndFailuresHaveTheirTexts) {
    // Spaces at the edges matter, because a report sets these pieces end to end without adding
    // separators. Id 9802h has the words of error 7 under an id of its own, so that the two can be
    // reported differently.
    const std::vector<Entry> entries = {
        {0x8000, "Recommencer depuis le début"},
        {0x8001, "octets libres\r"},
        {0x8006, "Initialisation de la génération de nombres aléatoires (-32768 à 32767)"},
        {0x8007, "Appuyez sur une touche pour retourner au système"},
        {0x8008, " dans "},
        {0x8009, " de "},
        {0x800A, "ligne "},
        {0x800B, "module "},
        {0x800C, " à l'adresse "},
        {0x800D, "*Rupture*"},
        {0x9000, "Espace pour chaînes altéré"},
        {0x9005, "Erreur dans un fichier EXE"},
        {0x9006, "STOP"},
        {0x9007, "Pile saturée"},
        {0x9400, "Pas de numéro de ligne dans "},
        {0x9800, "Version de DOS 2.10 ou ultérieure requise"},
        {0x9801, "Erreur durant l'initialisation de l'exécution"},
        {0x9802, "Mémoire insuffisante"},
        {0x9803, "Erreur dans la zone mémoire allouée au DOS"},
        {0x9804, "Pile lointaine altérée"},
        {0x9A00, "R6000\r\n- dépassement de capacité de la pile\r\n"},
        {0x9A02, "R6002\r\n- virgule flottante non chargée\r\n"},
        {0x9A03, "R6003\r\n- entier divisé par 0\r\n"},
        {0x9A08, "R6008\r\n- manque d'espace pour les arguments\r\n"},
        {0x9A09, "R6009\r\n- manque d'espace pour l'environnement\r\n"},
        {0x9A0C, "R6012\r\n- utilisation interdite du pointeur rapproché\r\n"},
        {0x9A0D, "R6013\r\n- utilisation interdite du pointeur éloigné\r\n"},
        {0x9A0E, "R6014\r\n- rencontré contrôle-RUPTURE\r\n"},
        {0x9A0F, "R6015\r\n- interruption inattendue\r\n"},
        {0x9AFF, "\r\nerreur d'exécution "},
    };
    for (const auto& [id, text] : entries) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        EXPECT_EQ(lookup_message(id), cp437_bytes(text));
    }
}

TEST(MessageCatalog, AnIdWithoutEntryGivesTheUnprintableErrorText) {
    const Text unprintable = "Erreur non imprimable";
    // Numbers below the first error, in gaps between entries and just before 255: a lookup must
    // match the id exactly and not settle for a neighbour.
    for (int number : {0, 1, 8, 12, 15, 60, 66, 77, 254}) {
        SCOPED_TRACE(number);
        EXPECT_EQ(lookup_message(testing_support::message_id_of_error(number)), unprintable);
    }
    // Each id lies beside existing entries or beyond them: 9A01h falls between 9A00h and 9A02h,
    // and 9A10h follows 9A0Fh. FFFFh is in the block as the end marker and must still not count as
    // an entry.
    const std::uint16_t ids_without_entry[] = {0x0000, 0x8002, 0x9401, 0x9A01, 0x9A10, 0xFFFF};
    for (std::uint16_t id : ids_without_entry) {
        SCOPED_TRACE(testing::Message() << std::hex << id);
        EXPECT_EQ(lookup_message(id), unprintable);
    }
}

}  // namespace
}  // namespace torvelin::runtime
