-- Faster searches: indexes of their own for the lite searches (custom plans see the population
-- bound, so the planner picks them), and a higher similarity threshold for long texts.
CREATE OR REPLACE PROCEDURE places.drop_search_indexes()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  DROP INDEX IF EXISTS places.place_names_prefix;
  DROP INDEX IF EXISTS places.place_names_trigrams;
  DROP INDEX IF EXISTS places.places_earth_pos;
  DROP INDEX IF EXISTS places.place_names_prefix_lite;
  DROP INDEX IF EXISTS places.place_names_trigrams_lite;
  DROP INDEX IF EXISTS places.places_earth_pos_lite;
END
$$;

CREATE OR REPLACE PROCEDURE places.build_search_indexes()
LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp
AS $$
BEGIN
  -- Exact and prefix matches of folded names (LIKE 'text%'), ranked by population.
  CREATE INDEX IF NOT EXISTS place_names_prefix ON places.place_names (folded text_pattern_ops)
    INCLUDE (population, geoname_id, main);
  -- Fuzzy matches by trigram similarity, over the main names only: typos are looked for where
  -- nothing else matched, and the alternate names would make the index four times larger.
  CREATE INDEX IF NOT EXISTS place_names_trigrams ON places.place_names
    USING gin (folded extensions.gin_trgm_ops) WHERE main;
  -- Nearest places: k-nearest-neighbour order on the earth cube.
  CREATE INDEX IF NOT EXISTS places_earth_pos ON places.places USING gist (earth_pos);
  -- The same over the places of the lite searches, a tenth of the names: without them a lite
  -- search would pass over the small places one by one.
  CREATE INDEX IF NOT EXISTS place_names_prefix_lite ON places.place_names
    (folded text_pattern_ops) INCLUDE (population, geoname_id, main) WHERE population >= 15000;
  CREATE INDEX IF NOT EXISTS place_names_trigrams_lite ON places.place_names
    USING gin (folded extensions.gin_trgm_ops) WHERE main AND population >= 15000;
  CREATE INDEX IF NOT EXISTS places_earth_pos_lite ON places.places USING gist (earth_pos)
    WHERE population >= 15000;
END
$$;

CALL places.build_search_indexes();

CREATE OR REPLACE FUNCTION places.search_by_name(search_text text, max_results integer,
                                      min_population bigint)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, extensions, pg_temp
-- A plan made for the text at hand: a generic one cannot use the index for LIKE.
SET plan_cache_mode = force_custom_plan
-- Restores the similarity threshold after the search's own setting below.
SET pg_trgm.similarity_threshold = 0.3
AS $$
DECLARE
  folded_text text;
  prefix_pattern text;
BEGIN
  IF max_results IS NULL OR max_results < 1 OR max_results > 100 THEN
    RAISE EXCEPTION 'max_results must be between 1 and 100'
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF search_text IS NULL THEN
    RETURN;
  END IF;
  IF char_length(search_text) > 200 THEN
    RAISE EXCEPTION 'search_text must be at most 200 characters long'
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  folded_text := places.fold_name(search_text);
  IF folded_text = '' THEN
    RETURN;
  END IF;
  -- A typo changes a few trigrams of a long name, many of a short one: long texts ask for more
  -- in common, which keeps the candidates few.
  IF char_length(folded_text) >= 8 THEN
    PERFORM set_config('pg_trgm.similarity_threshold', '0.45', true);
  END IF;
  prefix_pattern := replace(replace(replace(folded_text, '\', '\\'), '%', '\%'), '_', '\_')
                    || '%';

  RETURN QUERY
  WITH exact AS (
    SELECT n.geoname_id, max(n.population) AS population
    FROM places.place_names n
    WHERE n.folded = folded_text AND n.population >= min_population
    GROUP BY n.geoname_id
    ORDER BY 2 DESC
    LIMIT max_results
  ), prefix AS (
    SELECT n.geoname_id, max(n.population) AS population
    FROM places.place_names n
    WHERE n.folded LIKE prefix_pattern AND n.folded <> folded_text
      AND n.population >= min_population AND (n.main OR char_length(folded_text) > 2)
    GROUP BY n.geoname_id
    ORDER BY 2 DESC
    LIMIT max_results
  ), matched AS (
    SELECT e.geoname_id, 0 AS tier, 0::real AS score FROM exact e
    UNION ALL
    SELECT p.geoname_id, 1 AS tier, 0::real AS score FROM prefix p
  ), fuzzy AS (
    SELECT s.geoname_id, 2 AS tier,
           (s.similarity + 0.05 * log(s.population + 1))::real AS score
    FROM (
      SELECT n.geoname_id, n.population, similarity(n.folded, folded_text) AS similarity
      FROM places.place_names n
      WHERE n.main AND n.folded % folded_text AND n.population >= min_population
        AND (SELECT count(DISTINCT m.geoname_id) FROM matched m) < max_results
      ORDER BY similarity DESC
      LIMIT max_results * 4
    ) s
  ), best AS (
    SELECT DISTINCT ON (m.geoname_id) m.geoname_id, m.tier, m.score
    FROM (SELECT * FROM matched UNION ALL SELECT * FROM fuzzy) m
    ORDER BY m.geoname_id, m.tier, m.score DESC
  )
  SELECT p.geoname_id, p.name, c.name_en, p.country_code, p.latitude, p.longitude, p.timezone,
         p.alternate_names, p.intermediate_names
  FROM best b
  JOIN places.places p ON p.geoname_id = b.geoname_id
  LEFT JOIN places.countries c ON c.country_code = p.country_code
  ORDER BY b.tier, b.score DESC, p.population DESC, p.geoname_id
  LIMIT max_results;
END
$$;

CREATE OR REPLACE FUNCTION places.search_by_coordinates(lat double precision, lon double precision,
                                             limit_count integer, min_population bigint)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, extensions, pg_temp
SET plan_cache_mode = force_custom_plan
AS $$
DECLARE
  origin cube;
BEGIN
  IF limit_count IS NULL OR limit_count < 1 OR limit_count > 100 THEN
    RAISE EXCEPTION 'limit_count must be between 1 and 100'
      USING ERRCODE = 'invalid_parameter_value';
  END IF;
  -- NaN compares above every number, so it fails the range checks too.
  IF lat IS NULL OR NOT (lat BETWEEN -90 AND 90) THEN
    RAISE EXCEPTION 'lat must be between -90 and 90' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  IF lon IS NULL OR NOT (lon BETWEEN -180 AND 180) THEN
    RAISE EXCEPTION 'lon must be between -180 and 180' USING ERRCODE = 'invalid_parameter_value';
  END IF;
  origin := ll_to_earth(lat, lon)::cube;

  RETURN QUERY
  WITH nearest AS (
    SELECT p.geoname_id, sec_to_gc(p.earth_pos <-> origin) AS metres,
           least(30000, 1000 * sqrt(p.population / (pi() * 5000))) AS reach
    FROM places.places p
    WHERE p.population >= min_population
    ORDER BY p.earth_pos <-> origin
    LIMIT greatest(limit_count * 4, 100)
  )
  SELECT p.geoname_id, p.name, c.name_en, p.country_code, p.latitude, p.longitude, p.timezone,
         p.alternate_names, p.intermediate_names
  FROM nearest n
  JOIN places.places p ON p.geoname_id = n.geoname_id
  LEFT JOIN places.countries c ON c.country_code = p.country_code
  ORDER BY n.metres / (1000 + n.reach), n.metres, p.geoname_id
  LIMIT limit_count;
END
$$;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA places FROM PUBLIC;
REVOKE ALL ON ALL PROCEDURES IN SCHEMA places FROM PUBLIC;
