// IntBlockList and HashTable: small C-style integer containers shared by the
// mesh, geometry and rendering layers.
#include "kwfile/kwfile.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ------------------------------------------------------------------------
 * IntBlockList
 * ---------------------------------------------------------------------- */

IntBlockList* intlist_New(void)
{
    // Only NmbInt and Nxt are set here; Tab stays uninitialised, and only its first NmbInt entries
    // are ever read.
    IntBlockList* blk = (IntBlockList*)malloc(sizeof(IntBlockList));
    if (!blk)
        return nullptr;
    blk->NmbInt = 0;
    blk->Nxt = nullptr;
    return blk;
}

IntBlockList* intlist_Push(int32_t val, IntBlockList* lst)
{
    // The list grows at its head, so the head is always the newest block. A new block is made when
    // the list is empty or the head is full, and it is put in front of the old blocks.
    if (!lst || lst->NmbInt >= INTLIST_BLOCK) {
        IntBlockList* blk = intlist_New();
        if (!blk)
            return lst; // the value is lost, the list stays intact
        blk->Nxt = lst;
        lst = blk;
    }
    // Callers must keep the returned pointer, because it becomes the new head whenever a block was
    // added.
    lst->Tab[lst->NmbInt++] = val;
    return lst;
}

int intlist_Free(IntBlockList* lst)
{
    // A null list is accepted and frees nothing. The function always returns 0.
    while (lst) {
        IntBlockList* nxt = lst->Nxt;
        free(lst);
        lst = nxt;
    }
    return 0;
}

int32_t intlist_Count(const IntBlockList* lst)
{
    int32_t n = 0;
    for (; lst; lst = lst->Nxt)
        n += lst->NmbInt;
    return n;
}

int32_t* intlist_ToArray(const IntBlockList* lst, int32_t* count)
{
    // count is 0 whenever the result is null, whether the list was empty or malloc failed. The
    // caller owns and frees a non-null array.
    int32_t n = intlist_Count(lst);
    *count = 0;
    if (n == 0)
        return nullptr;
    int32_t* arr = (int32_t*)malloc(sizeof(int32_t) * (size_t)n);
    if (!arr)
        return nullptr;
    // The newest block holds the last values: fill the array from its end.
    int32_t end = n;
    // Example: the newest block holds 2 values and the older one holds 3, so n is 5. The newest
    // block fills slots 3 and 4 and the older one slots 0 to 2, which gives the values in push
    // order.
    for (; lst; lst = lst->Nxt) {
        end -= lst->NmbInt;
        memcpy(arr + end, lst->Tab, sizeof(int32_t) * (size_t)lst->NmbInt);
    }
    *count = n;
    return arr;
}

/* ------------------------------------------------------------------------
 * HashTable
 * ---------------------------------------------------------------------- */

static const int32_t kPoolStep = 100000;

// Allocates a pool of n nodes, chains them in array order onto the free
// list and puts the pool record in front of the pool list.
static int addNodePool(HashTable* tab, int64_t n)
{
    HashNodePool* pol = (HashNodePool*)malloc(sizeof(HashNodePool));
    HashNode* nodes = (HashNode*)calloc((size_t)n, sizeof(HashNode));
    if (!pol || !nodes) {
        free(pol);
        free(nodes);
        return 0;
    }
    // The last node of the new pool links to the old free list, so free nodes from earlier pools
    // stay reachable. Every caller passes n of at least 1.
    for (int64_t i = 0; i < n - 1; i++)
        nodes[i].Nxt = &nodes[i + 1];
    nodes[n - 1].Nxt = tab->FreLst;
    tab->FreLst = nodes;
    pol->Tab = nodes;
    pol->Nxt = tab->PolLst;
    tab->PolLst = pol;
    return 1;
}

static int addKeyPool(HashTable* tab, int64_t n)
{
    HashKeyPool* pol = (HashKeyPool*)malloc(sizeof(HashKeyPool));
    int32_t* ints = (int32_t*)malloc(sizeof(int32_t) * (size_t)n);
    if (!pol || !ints) {
        free(pol);
        free(ints);
        return 0;
    }
    // Keys are carved from the pool in order: Use is the next free offset and Fre is the number of
    // ints left. Ints are never given back to the pool.
    pol->Use = 0;
    pol->Fre = (int32_t)n;
    pol->Tab = ints;
    pol->Nxt = tab->KeyPol;
    tab->KeyPol = pol;
    return 1;
}

// Bucket of a key: 4*k0 + k1 + ... + k(n-1), wrapping, masked by Siz-1.
static uint32_t bucketOf(const HashTable* tab, int32_t n, const int32_t* key)
{
    // key[0] is read even when n is 0, so the key needs at least one value. Example: key {1,2,3}
    // with n 3 gives 4+2+3 = 9, and with Siz 8 the mask 7 makes it bucket 1.
    uint32_t h = 4u * (uint32_t)key[0];
    for (int32_t i = 1; i < n; i++)
        h += (uint32_t)key[i];
    return h & (uint32_t)(tab->Siz - 1);
}

HashTable* hash_New(int32_t NmbObj, int32_t PolSiz)
{
    if (NmbObj < 1)
        return nullptr;
    HashTable* tab = (HashTable*)calloc(1, sizeof(HashTable));
    if (!tab)
        return nullptr;
    int32_t siz = 1;
    // The result is the smallest power of two above NmbObj/2, which is what the mask in bucketOf
    // needs. Example: NmbObj 10 gives 1, 2, 4, 8 and stops at 8.
    while (siz <= NmbObj / 2)
        siz *= 2;
    tab->Siz = siz;
    tab->KeyFac = 1;
    tab->ObjFac = 1;
    tab->Buc = (HashNode**)calloc((size_t)siz, sizeof(HashNode*));
    // A PolSiz below 1 gives the defaults of 1001 nodes and 1000 key ints.
    int64_t nodes = PolSiz >= 1 ? (int64_t)PolSiz + 1 : 1001;
    int64_t ints = PolSiz >= 1 ? (int64_t)PolSiz : 1000;
    // calloc zeroed the pointers, so hash_Free can release a partly built table.
    if (!tab->Buc || !addNodePool(tab, nodes) || !addKeyPool(tab, ints)) {
        hash_Free(tab);
        return nullptr;
    }
    tab->NmbPol = 1;
    return tab;
}

HashNode* hash_Add(HashTable* tab, int8_t typ, int32_t NmbInt, int32_t NmbHsh, const int32_t* ints)
{
    if (!tab)
        return nullptr;
    if (!tab->FreLst) {
        // ObjFac doubles on each refill. Example: the first refill adds 2*100000+1 = 200001 nodes.
        tab->ObjFac *= 2;
        int64_t n = (int64_t)tab->ObjFac * kPoolStep + 1;
        if (!addNodePool(tab, n)) {
            fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE NCALL %d SIZE %d \n",
                    tab->ObjFac, (int)n);
            return nullptr;
        }
        tab->NmbPol++;
    }
    // Whatever is left in the current key pool is abandoned when a new pool becomes the head. The
    // new pool is sized KeyFac*100000, or NmbInt if that is larger.
    if (tab->KeyPol->Fre < NmbInt) {
        tab->KeyFac *= 2;
        int64_t n = (int64_t)tab->KeyFac * kPoolStep;
        if (n < NmbInt)
            n = NmbInt;
        if (!addKeyPool(tab, n)) {
            fprintf(stderr, "  ## HASHTABLE FATAL ERROR: FULL HASH TABLE NCALL %d SIZE %d \n",
                    tab->KeyFac, (int)n);
            return nullptr;
        }
    }
    HashNode* nod = tab->FreLst;
    tab->FreLst = nod->Nxt;
    HashKeyPool* kp = tab->KeyPol;
    nod->Typ = typ;
    // NmbHsh and NmbInt are stored in 8 bits.
    nod->NmbHsh = (int8_t)NmbHsh;
    nod->NmbInt = (uint8_t)NmbInt;
    nod->Key = kp->Tab + kp->Use;
    if (NmbInt > 0)
        memcpy(nod->Key, ints, sizeof(int32_t) * (size_t)NmbInt);
    nod->Dat = nullptr;
    kp->Use += NmbInt;
    kp->Fre -= NmbInt;
    // Only the first NmbHsh ints choose the bucket. Duplicates are not checked, so hash_Find meets
    // the most recently added match first.
    uint32_t b = bucketOf(tab, NmbHsh, ints);
    nod->Nxt = tab->Buc[b];
    tab->Buc[b] = nod;
    tab->NmbObj++;
    return nod;
}

HashNode* hash_Find(HashTable* tab, int8_t typ, int32_t NmbHsh, const int32_t* ints)
{
    if (!tab)
        return nullptr;
    for (HashNode* nod = tab->Buc[bucketOf(tab, NmbHsh, ints)]; nod; nod = nod->Nxt) {
        // A typ of 0 or below matches nodes of any type.
        if (typ > 0 && nod->Typ != typ)
            continue;
        if (nod->NmbHsh != NmbHsh)
            continue;
        int32_t i = 0;
        // Only the first NmbHsh ints are compared.
        while (i < NmbHsh && nod->Key[i] == ints[i])
            i++;
        if (i >= NmbHsh)
            return nod;
    }
    return nullptr;
}

int32_t hash_RemoveType(HashTable* tab, int32_t typ)
{
    // A typ outside the int8 range can never equal a stored Typ.
    if (!tab || typ > 127 || typ < -128)
        return 0;
    int32_t cnt = 0;
    for (int32_t b = 0; b < tab->Siz; b++) {
        // Walking a pointer to each link lets the same code unlink a node at the bucket head or in
        // the middle of the chain.
        HashNode** lnk = &tab->Buc[b];
        while (*lnk) {
            HashNode* nod = *lnk;
            if (nod->Typ == typ) {
                // The node goes back to the free list, but its key ints stay used in their key
                // pool.
                intlist_Free(nod->Dat);
                nod->Dat = nullptr;
                *lnk = nod->Nxt;
                nod->Nxt = tab->FreLst;
                tab->FreLst = nod;
                cnt++;
            } else {
                lnk = &nod->Nxt;
            }
        }
    }
    return cnt;
}

void hash_PrintStats(const HashTable* tab)
{
    if (!tab)
        return;
    int32_t objects = 0, collisions = 0, empty = 0, maxColl = 0, multi = 0, multiColl = 0;
    for (int32_t b = 0; b < tab->Siz; b++) {
        int32_t k = 0;
        for (const HashNode* nod = tab->Buc[b]; nod; nod = nod->Nxt)
            k++;
        objects += k;
        if (k == 0) {
            empty++;
            continue;
        }
        // Each entry after the first in a bucket counts as one collision.
        collisions += k - 1;
        if (k - 1 > maxColl)
            maxColl = k - 1;
        if (k >= 2) {
            multi++;
            multiColl += k - 1;
        }
    }
    // With no bucket of two or more entries the mean is 0/0: printed as nan.
    double mean = multi ? (double)multiColl / (double)multi : __builtin_nan("");
    printf("    Number of objects    %d Table size %d\n", objects, tab->Siz);
    printf("    Number of collisions %d\n", collisions);
    printf("    Number of empty box  %d\n", empty);
    printf("    Maximum number of collisons for a key %d\n", maxColl);
    printf("    Mean    number of collisons for a key %2.2lf\n", mean);
}

int hash_Free(HashTable* tab)
{
    if (!tab)
        return 0;
    if (tab->Buc)
        for (int32_t b = 0; b < tab->Siz; b++)
            for (HashNode* nod = tab->Buc[b]; nod; nod = nod->Nxt)
                intlist_Free(nod->Dat);
    while (tab->PolLst) {
        HashNodePool* nxt = tab->PolLst->Nxt;
        free(tab->PolLst->Tab);
        free(tab->PolLst);
        tab->PolLst = nxt;
    }
    while (tab->KeyPol) {
        HashKeyPool* nxt = tab->KeyPol->Nxt;
        free(tab->KeyPol->Tab);
        free(tab->KeyPol);
        tab->KeyPol = nxt;
    }
    free(tab->Buc);
    free(tab);
    return 0;
}

int compareInts(const void* a, const void* b)
{
    int32_t x = *(const int32_t*)a, y = *(const int32_t*)b;
    // The values are compared rather than subtracted, which avoids overflow for values of opposite
    // sign.
    return x < y ? -1 : (x > y ? 1 : 0);
}
