// SPDX-License-Identifier: MIT
// How loading a model file grows with its size and whether its order matters: models of 10,000 to
// 80,000 objects (clients with nine hostnames each), their text parsed as the host loads it, once in
// the order a save writes and once with the lines reversed, as a file someone else wrote may be.
// Prints the best of several loads of each and the ratios: reverse order against in order, and
// each size against 10,000 objects. Goals: 80,000 in reverse order take at most twice 80,000 in
// order, and 80,000 at most 12 times 10,000. Figures only: nothing here passes or fails on time.
// usage: model_load_bench [ROUNDS]   (loads of each model, default 9; the best counts)
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/model_store.h"

namespace {

constexpr int kHostnamesPerClient = 9;

double seconds()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// The model as a save writes it: a client and its hostnames are ten objects.
std::string inOrder(int objects)
{
    servd::ModelStore store;
    for (int c = 1; c <= objects / (kHostnamesPerClient + 1); ++c) {
        const std::string client = "Device.DynamicDNS.Client." + std::to_string(c) + ".";
        store.set(client, "Enable", "true");
        store.set(client, "Alias", "client" + std::to_string(c));
        store.set(client, "Username", "user" + std::to_string(c));
        for (int h = 1; h <= kHostnamesPerClient; ++h) {
            const std::string hostname = client + "Hostname." + std::to_string(h) + ".";
            store.set(hostname, "Enable", "true");
            store.set(hostname, "Name", "h" + std::to_string(h) + ".c" + std::to_string(c) + ".example.net");
        }
    }
    return store.serialize();
}

std::string reversed(const std::string &text)
{
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    std::reverse(lines.begin(), lines.end());
    std::string out;
    for (const std::string &line : lines)
        out += line;
    return out;
}

// The time of one load; exits when the text does not load as the model it is.
double load(const std::string &text, const std::string &expected)
{
    servd::ModelStore store;
    std::string error;
    const double start = seconds();
    const bool ok = servd::ModelStore::parse(text, store, error);
    const double took = seconds() - start;
    if (!ok || store.serialize() != expected) {
        fprintf(stderr, "model_load_bench: the model did not load as written: %s\n", error.c_str());
        exit(1);
    }
    return took;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? atoi(argv[1]) : 9;
    if (rounds < 1) {
        fprintf(stderr, "usage: model_load_bench [ROUNDS]\n");
        return 2;
    }
    const int sizes[] = {10000, 20000, 40000, 80000};
    std::vector<std::string> texts, reversedTexts;
    for (int size : sizes) {
        texts.push_back(inOrder(size));
        reversedTexts.push_back(reversed(texts.back()));
    }
    // Round after round over every model, so that a busy moment of the machine falls on all of
    // them alike; the best load of each counts.
    double ordered[4] = {1e9, 1e9, 1e9, 1e9}, reverse[4] = {1e9, 1e9, 1e9, 1e9};
    for (int round = 0; round < rounds; ++round)
        for (int i = 0; i < 4; ++i) {
            ordered[i] = std::min(ordered[i], load(texts[i], texts[i]));
            reverse[i] = std::min(reverse[i], load(reversedTexts[i], texts[i]));
        }
    printf("== loading a model (best of %d loads each)\n", rounds);
    printf("| %-8s | %12s | %12s | %-18s | %-15s | %-15s |\n", "objects", "in order ms", "reverse ms",
           "reverse / in order", "in order / 10k", "reverse / 10k");
    printf("|%s|%s|%s|%s|%s|%s|\n", "----------", "--------------", "--------------", "--------------------",
           "-----------------", "-----------------");
    for (int i = 0; i < 4; ++i)
        printf("| %8d | %12.2f | %12.2f | %18.2f | %15.2f | %15.2f |\n", sizes[i], ordered[i] * 1e3, reverse[i] * 1e3,
               reverse[i] / ordered[i], ordered[i] / ordered[0], reverse[i] / reverse[0]);
    const double orderCost = reverse[3] / ordered[3];
    const double growth = std::max(ordered[3] / ordered[0], reverse[3] / reverse[0]);
    printf("80k in reverse / 80k in order: %.2f (goal at most 2: %s)\n", orderCost, orderCost <= 2 ? "met" : "NOT met");
    printf("80k / 10k, the larger of both orders: %.2f (goal at most 12: %s)\n", growth,
           growth <= 12 ? "met" : "NOT met");
    return 0;
}
