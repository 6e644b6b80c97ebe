-- The four place-search procedures that the application calls over the REST front, and the two
-- searches they share. Rows are GeoNames places as the application reads them.

-- Name search. Matches, best first: the whole folded name (a place's name, ASCII name or any
-- alternate name), then names that start with the text (for one or two letters only the main
-- names), each by population; then, when these give fewer places than asked for, main names
-- similar to the text (trigrams), by similarity with a small bonus for larger places, so that a
-- typo of a capital finds the capital.
CREATE FUNCTION places.search_by_name(search_text text, max_results integer,
                                      min_population bigint)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, extensions, pg_temp
-- A plan made for the text at hand: a generic one cannot use the index for LIKE.
SET plan_cache_mode = force_custom_plan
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

-- Coordinates search: the places nearest the point by great-circle distance, found with the
-- earth-cube index, then ordered by distance measured against each place's size (a radius
-- estimated from its population at 5,000 inhabitants a square kilometre, at most 30 km), so a
-- point inside a large city gives that city before a nearer suburb's centre.
CREATE FUNCTION places.search_by_coordinates(lat double precision, lon double precision,
                                             limit_count integer, min_population bigint)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE plpgsql STABLE
SET search_path = pg_catalog, extensions, pg_temp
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

-- The procedures callers see. The lite forms search only places of 15,000 inhabitants or more.
-- They run with their owner's rights, so callers need no access to the tables.
CREATE FUNCTION public.search_geonames(search_text text, max_results integer DEFAULT 10)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
BEGIN ATOMIC
  SELECT * FROM places.search_by_name(search_text, max_results, 0);
END;

CREATE FUNCTION public.search_geonames_lite(search_text text, max_results integer DEFAULT 10)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
BEGIN ATOMIC
  SELECT * FROM places.search_by_name(search_text, max_results, 15000);
END;

CREATE FUNCTION public.search_geonames_from_coordinates(lat double precision,
                                                        lon double precision,
                                                        limit_count integer DEFAULT 10)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
BEGIN ATOMIC
  SELECT * FROM places.search_by_coordinates(lat, lon, limit_count, 0);
END;

CREATE FUNCTION public.search_geonames_from_coordinates_lite(lat double precision,
                                                             lon double precision,
                                                             limit_count integer DEFAULT 10)
RETURNS TABLE (geoname_id bigint, name text, country text, country_code text,
               latitude double precision, longitude double precision, timezone text,
               alternate_names text[], intermediate_names text[])
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog, pg_temp
BEGIN ATOMIC
  SELECT * FROM places.search_by_coordinates(lat, lon, limit_count, 15000);
END;

REVOKE ALL ON ALL FUNCTIONS IN SCHEMA places FROM PUBLIC;
REVOKE ALL ON ALL PROCEDURES IN SCHEMA places FROM PUBLIC;
REVOKE ALL ON FUNCTION public.search_geonames(text, integer),
                       public.search_geonames_lite(text, integer),
                       public.search_geonames_from_coordinates(double precision, double precision, integer),
                       public.search_geonames_from_coordinates_lite(double precision, double precision, integer)
  FROM PUBLIC;
GRANT EXECUTE ON FUNCTION public.search_geonames(text, integer),
                          public.search_geonames_lite(text, integer),
                          public.search_geonames_from_coordinates(double precision, double precision, integer),
                          public.search_geonames_from_coordinates_lite(double precision, double precision, integer)
  TO anon;
